/*
 * Writes a file under a temporary name and moves it onto its target as the last step. write drives
 * the rest: it makes the folder, lets the caller fill a PartialStream, finishes that stream and
 * only then renames. The stream collects bytes in a buffer and remembers its first error, which
 * write turns into a ToolError. checkWritable can be called earlier to report problems before any
 * work, but without overwrite the rename itself still decides whether the name is free.
 */
#include "render/AtomicFile.h"
#include "render/FilePaths.h"
#include "render/ToolError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tevr
{

    namespace
    {
        constexpr size_t bufferSize = 1 << 16;

        juce::String describeErrno (int number) { return juce::String (std::strerror (number)).toLowerCase(); }

        // For song.wav this gives .song.wav.partial, or a numbered name if that is taken, so a
        // leftover file does not block the O_EXCL open. It must be in the target's own folder
        // because rename cannot cross file systems.
        juce::File partialFileFor (const juce::File& target)
        {
            // Hidden, and named after its target, which no other job of this run writes.
            return target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName() + ".partial", {},
                                                                        false);
        }

        // Creates the folder and any missing parents, as mkdir -p does. The workers of one batch create
        // the same folders at the same moment: a folder another worker made first counts as made.
        bool makeFolders (const juce::File& folder)
        {
            if (folder.isDirectory())
                return true;

            // Parents come first. The recursion ends at a folder that exists, or at the root,
            // which is its own parent.
            const auto parent = folder.getParentDirectory();

            if (parent != folder && !makeFolders (parent))
                return false;

            return ::mkdir (folder.getFullPathName().toRawUTF8(), 0777) == 0 ||
                   (errno == EEXIST && folder.isDirectory());
        }

        // Removes the partial file whatever way the write ends.
        struct PartialFile
        {
            explicit PartialFile (const juce::File& target)
                : file (partialFileFor (target))
            {
            }
            // After a successful move the name no longer exists and unlink just fails, which does
            // no harm.
            ~PartialFile() { ::unlink (file.getFullPathName().toRawUTF8()); }

            const juce::File file;
        };

        // Without replacing: a target that appeared meanwhile (another program) is kept. A file system
        // without RENAME_NOREPLACE gets a hard link, which refuses an existing name just the same.
        int renameWithoutReplacing (const char* from, const char* to)
        {
            if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
                return 0;

            // Only these two codes mean that the flag or the call is not supported. Any other
            // failure goes back with errno intact, because write tells EEXIST apart from the rest.
            if (errno != EINVAL && errno != ENOSYS)
                return -1;

            if (::link (from, to) != 0)
                return -1;

            ::unlink (from);
            return 0;
        }

        // So that the new name survives a power cut as well as the content; a failure here cannot
        // undo the rename, and the file is complete either way.
        void syncFolder (const juce::File& folder)
        {
            const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (descriptor >= 0)
            {
                ::fsync (descriptor);
                ::close (descriptor);
            }
        }
    } // namespace

    AtomicFile::PartialStream::PartialStream (const juce::File& file)
        : buffer (bufferSize)
    {
        // O_EXCL refuses a file that already exists instead of writing into it. A constructor
        // cannot return a failure, so the reason is stored and write checks failed() before using
        // the stream.
        descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (descriptor < 0)
            fail ("cannot create " + displayName (file) + ": " + describeErrno (errno));
    }

    AtomicFile::PartialStream::~PartialStream()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    bool AtomicFile::PartialStream::fail (const juce::String& what)
    {
        // Later errors are often consequences of the first, so only the first is kept. Returning
        // false lets callers write return fail (...).
        if (error.isEmpty())
            error = what;

        return false;
    }

    bool AtomicFile::PartialStream::writeBuffer()
    {
        // write(2) may take only part of the data: if 40000 of 65536 bytes go out, the next round
        // sends the other 25536 from offset 40000. An interrupted call is repeated, and a result
        // of zero is reported as a full disk instead of looping forever.
        for (size_t done = 0; done < buffered;)
        {
            const auto written = ::write (descriptor, buffer + done, buffered - done);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return fail (describeErrno (written < 0 ? errno : ENOSPC));

            done += (size_t) written;
        }

        buffered = 0;
        return true;
    }

    bool AtomicFile::PartialStream::write (const void* data, size_t numBytes)
    {
        if (failed())
            return false;

        const auto* bytes = static_cast<const char*> (data);

        // The buffer is written out only when more data arrives after it is full. 100000 bytes
        // into an empty buffer write 65536 and leave 34464 waiting for the next write, flush,
        // setPosition or finish.
        while (numBytes > 0)
        {
            if (buffered == bufferSize && !writeBuffer())
                return false;

            const auto count = juce::jmin (numBytes, bufferSize - buffered);
            std::memcpy (buffer + buffered, bytes, count);
            buffered += count;
            bytes += count;
            numBytes -= count;
            position += (juce::int64) count;
        }

        return true;
    }

    void AtomicFile::PartialStream::flush()
    {
        if (!failed())
            writeBuffer();
    }

    // The buffered bytes belong at the old position, so they must go out before the seek.
    bool AtomicFile::PartialStream::setPosition (juce::int64 newPosition)
    {
        if (failed() || !writeBuffer())
            return false;

        if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
            return fail (describeErrno (errno));

        position = newPosition;
        return true;
    }

    bool AtomicFile::PartialStream::finish()
    {
        // The order matters: fsync covers only what has already been written out. The close below
        // runs even after a failure, and its own result counts because a file system may report a
        // write error only then.
        if (!failed() && writeBuffer() && ::fsync (descriptor) != 0)
            fail (describeErrno (errno));

        if (descriptor >= 0 && ::close (descriptor) != 0)
            fail (describeErrno (errno));

        // Keeps the destructor from closing the same descriptor twice.
        descriptor = -1;
        return !failed();
    }

    juce::String AtomicFile::findFolderProblem (const juce::File& folder)
    {
        // Climbs to the nearest path that exists, since missing folders can be created below it.
        // For /a/b/c with only /a present, /a is the one checked.
        auto existing = folder;

        while (!existing.exists())
        {
            const auto parent = existing.getParentDirectory();

            if (parent == existing)
                break;

            existing = parent;
        }

        if (!existing.isDirectory())
            return "cannot be written: " + displayName (existing) + " is a file, not a folder";

        if (!existing.hasWriteAccess())
            return "cannot be written: no permission to write in " + displayName (existing);

        return {};
    }

    void AtomicFile::checkWritable (const juce::File& target, bool overwrite)
    {
        const auto name = displayName (target);

        // Tested first because exists() is also true for a folder, and the advice about
        // --overwrite would be wrong there.
        if (target.isDirectory())
            throw ToolError (name, "is a folder");

        if (target.exists() && !overwrite)
            throw ToolError (name, "already exists (add --overwrite to replace it)");

        if (const auto problem = findFolderProblem (target.getParentDirectory()); problem.isNotEmpty())
            throw ToolError (name, problem);
    }

    void AtomicFile::write (const juce::File& target, bool overwrite,
                            const std::function<bool (PartialStream&)>& writeContent)
    {
        const auto name = displayName (target);
        const auto folder = target.getParentDirectory();

        if (!makeFolders (folder))
            throw ToolError (displayName (folder), "cannot create this folder");

        // Declared outside the stream's scope, so the stream is closed before the file is renamed
        // or removed, also when an exception passes through.
        PartialFile partial (target);

        {
            PartialStream stream (partial.file);
            auto ok = !stream.failed() && writeContent (stream);
            // finish stands on the left of && so that it runs even if writeContent failed.
            ok = stream.finish() && ok;

            if (!ok)
                throw ToolError (name, "could not be written" +
                                           (stream.failed() ? " (" + stream.getError() + ")" : juce::String()));
        }

        const auto from = partial.file.getFullPathName();
        const auto to = target.getFullPathName();

        const auto moved = overwrite ? ::rename (from.toRawUTF8(), to.toRawUTF8()) == 0
                                     : renameWithoutReplacing (from.toRawUTF8(), to.toRawUTF8()) == 0;
        // Saved at once, because building the messages below may change errno.
        const auto reason = errno;

        if (!moved)
        {
            // Checked again at the last moment: another program may have created it meanwhile.
            if (!overwrite && reason == EEXIST)
                throw ToolError (name, "already exists (add --overwrite to replace it)");

            throw ToolError (name, "could not be moved into place (" + describeErrno (reason) + ")");
        }

        syncFolder (folder);
    }

    void AtomicFile::writeData (const juce::File& target, bool overwrite, const juce::MemoryBlock& data)
    {
        write (target, overwrite,
               [&data] (PartialStream& stream) { return stream.write (data.getData(), data.getSize()); });
    }
} // namespace tevr
