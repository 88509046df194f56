#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tevr
{

    // Writes a file so that it appears under its final name only when complete: the content goes to
    // a hidden partial file in the same folder, which one rename(2) puts in place of the target once
    // every write, the flush and the sync to disk have succeeded. The partial file is removed if
    // anything fails or the write is interrupted; the target is then left as it was.
    namespace AtomicFile
    {
        // The partial file's stream. Buffered; the first failure (a full disk, a file-size limit) is
        // kept, and every later call fails, so a writer that ignores one result cannot hide it.
        class PartialStream : public juce::OutputStream
        {
        public:
            explicit PartialStream (const juce::File& file);
            ~PartialStream() override;

            bool write (const void* data, size_t numBytes) override;
            void flush() override;
            bool setPosition (juce::int64 position) override;
            juce::int64 getPosition() override { return position; }

            // Writes out the buffer, syncs the file to disk and closes it; false if this or anything
            // before it failed.
            bool finish();

            bool failed() const { return error.isNotEmpty(); }
            juce::String getError() const { return error; }

        private:
            bool writeBuffer();
            bool fail (const juce::String& what);

            int descriptor = -1;
            juce::HeapBlock<char> buffer;
            size_t buffered = 0;
            juce::int64 position = 0;
            juce::String error;
        };

        // writeContent fills the stream and returns false on a failure of its own. Throws ToolError
        // naming the target when anything goes wrong; the target is then left as it was.
        void write (const juce::File& target, bool overwrite, const std::function<bool (PartialStream&)>& writeContent);

        void writeData (const juce::File& target, bool overwrite, const juce::MemoryBlock& data);

        // The checks made before any work starts: the target is free (or may be replaced) and its
        // folder exists or can be created. Throws ToolError naming the target.
        void checkWritable (const juce::File& target, bool overwrite);

        // Whether a folder can be written into, creating it (and missing parents) is allowed.
        // Returns an explanation when it cannot.
        juce::String findFolderProblem (const juce::File& folder);
    } // namespace AtomicFile
} // namespace tevr
