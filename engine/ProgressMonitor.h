#pragma once

#include <cstdint>
#include <string>

namespace tavrio {

// Where a run reports its progress. The run loop calls SetMax once, SetProgress once per row and
// once at the end, and SetNotice when the target cannot be opened; the owner calls Reset
// before the run.
class TProgressMonitor {
public:
    virtual ~TProgressMonitor() = default;
    virtual void SetMax(std::int32_t count) = 0;
    virtual void SetProgress(std::int32_t position, const std::string& text) = 0;
    virtual void SetNotice(const std::string& text) = 0;
    virtual void Reset() = 0;
};

// A monitor that shows nothing, for runs nobody watches.
class TNullProgressMonitor : public TProgressMonitor {
public:
    void SetMax(std::int32_t) override {}
    void SetProgress(std::int32_t, const std::string&) override {}
    void SetNotice(const std::string&) override {}
    void Reset() override {}
};

}  // namespace tavrio
