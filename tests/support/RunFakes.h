#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/DataWriter.h"
#include "engine/ProgressMonitor.h"
#include "platform/Clock.h"
#include "platform/TextConvert.h"
#include "platform/UiServices.h"

namespace tavrio::testing {

// A target that keeps the rows it is given and fails where it is told to.
class TRecordingWriter : public TDataWriter {
public:
    void Open() override {
        ++Opened;
        LastError = OpenError;
    }
    void Close() override {
        ++Closed;
        LastError = CloseError;
    }
    void SetValue(int index, std::u16string_view value) override {
        LastError.clear();
        if (Current.size() <= static_cast<std::size_t>(index)) {
            Current.resize(static_cast<std::size_t>(index) + 1);
        }
        Current[static_cast<std::size_t>(index)] = Utf16ToUtf8(value);
        if (SetValueFails.count({Rows.size() + 1, index}) > 0) {
            LastError = "cannot take field " + std::to_string(index);
        }
    }
    void WriteRow() override {
        Rows.push_back(Current);
        Current.clear();
        LastError = FailingWrites.count(Rows.size()) == 0 ? ""
                    : FailureText                          ? FailureText(Rows.size())
                                                           : "row refused";
    }

    std::string OpenError;
    std::string CloseError;
    // 1-based ordinals of WriteRow calls that fail.
    std::set<std::size_t> FailingWrites;
    // The message of the failing WriteRow call of an ordinal; "row refused" when not set.
    std::function<std::string(std::size_t)> FailureText;
    // (ordinal of the row, field index) pairs whose SetValue fails.
    std::set<std::pair<std::size_t, int>> SetValueFails;
    int Opened = 0;
    int Closed = 0;
    std::vector<std::vector<std::string>> Rows;
    std::vector<std::string> Current;
};

class TRecordingMonitor : public TProgressMonitor {
public:
    void SetMax(std::int32_t count) override { Max = count; }
    void SetProgress(std::int32_t position, const std::string& text) override {
        Progress.emplace_back(position, text);
        if (OnProgress) {
            OnProgress();
        }
    }
    void SetNotice(const std::string& text) override { Notices.push_back(text); }
    void Reset() override { ++Resets; }

    std::int32_t Max = -1;
    std::vector<std::pair<std::int32_t, std::string>> Progress;
    std::vector<std::string> Notices;
    int Resets = 0;
    std::function<void()> OnProgress;
};

// Each reading is `Step` ms after the one before, the first being 0.
class TFakeClock : public TClock {
public:
    explicit TFakeClock(std::int64_t step) : Step(step) {}
    std::int64_t TickCount() override {
        const std::int64_t now = Now;
        Now += Step;
        return now;
    }
    std::int64_t Step;
    std::int64_t Now = 0;
};

class TCallbackPump : public TMessagePump {
public:
    void ProcessMessages() override {
        ++Calls;
        if (OnProcess) {
            OnProcess(Calls);
        }
    }
    int Calls = 0;
    std::function<void(int)> OnProcess;
};

}  // namespace tavrio::testing
