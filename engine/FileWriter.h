#pragma once

#include <string>

#include "engine/DataWriter.h"

namespace tavrio {

// An import target that writes a file: UTF-16LE with a byte order mark when Unicode, else UTF-8
// without one (the program's ANSI).
class TFileWriter : public TDataWriter {
public:
    void SetUnicode(bool unicode) { Unicode = unicode; }
    void SetFileName(std::string fileName) { FileName = std::move(fileName); }
    bool GetUnicode() const { return Unicode; }
    const std::string& GetFileName() const { return FileName; }

protected:
    bool Unicode = false;
    std::string FileName;
};

}  // namespace tavrio
