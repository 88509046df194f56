#pragma once

#include "tools/render/Progress.h"
#include "tools/render/RenderJobs.h"

#include <atomic>
#include <ostream>

namespace tevr
{

    struct BatchOptions
    {
        SampleFormat format = SampleFormat::int24;
        bool overwrite = false;
        int threads = 0; // 0: one per core
        bool showProgress = false;
    };

    struct BatchResult
    {
        std::vector<FileSummary> summaries; // in job order, for the jobs that succeeded
        juce::StringArray errors;           // one line each
        bool cancelled = false;
    };

    // Renders the jobs in parallel, one processor per file, then draws the plots. A job that fails
    // leaves no file behind under its final name; the others still complete.
    BatchResult runBatch (const std::vector<RenderJob>& jobs, const BatchOptions& options, std::ostream& progressStream,
                          const std::atomic<bool>* cancel);
} // namespace tevr
