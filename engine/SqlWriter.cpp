/*
 * Writes an import as a SQL script file. Open locks and empties the file, writes the dialect
 * preamble and, for a Replace, the delete statement, then cuts the row statement into encoded
 * segments and placeholders. For each row, SetValue, SetDateSerial and SetNumber have the builder
 * append a field's literal, which is encoded and kept until WriteRow joins the segments with the
 * literals, or with the placeholders of fields given none. Bytes go to a buffer in UTF-8, or in
 * UTF-16LE with a byte-order mark when Unicode is set, and are written out every 256 KB and at
 * Close or Abort.
 */
#include "engine/SqlWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/SqlCreator.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// UTF-16 to UTF-8, appended; a lone surrogate becomes U+FFFD. Converts through a small buffer on
// the stack, since this runs for every value of every row.
void AppendAsUtf8(std::string& out, std::u16string_view text) {
    // A block of 32 code units yields at most 128 bytes (three bytes per unit, or four for a pair
    // that reaches one unit past the block). Flushing whenever fewer than 128 bytes are free
    // therefore keeps the 512-byte buffer from overflowing.
    constexpr std::size_t kBlock = 32;
    char buffer[512];
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (n + 4 * kBlock > sizeof(buffer)) {
            out.append(buffer, n);
            n = 0;
        }
        const std::size_t block = std::min(text.size() - i, kBlock);
        char16_t any = 0;
        for (std::size_t k = 0; k < block; ++k) {
            any |= text[i + k];
        }
        if (any < 0x80) {
            // A block of ASCII, the common case, is narrowed at once.
            for (std::size_t k = 0; k < block; ++k) {
                buffer[n + k] = static_cast<char>(text[i + k]);
            }
            n += block;
            i += block;
            continue;
        }
        const std::size_t end = i + block;
        while (i < end) {
            char32_t cp = text[i++];
            if (cp < 0x80) {
                buffer[n++] = static_cast<char>(cp);
                continue;
            }
            // A high surrogate followed by a low one combines into one code point: D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as four bytes.
            if (cp >= 0xD800 && cp <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 &&
                text[i] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i] - 0xDC00);
                ++i;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                // Any other surrogate, whether lone or a low one without a high one before it, is
                // written as U+FFFD.
                cp = 0xFFFD;
            }
            // Below 0x800 two bytes are enough: U+00E9 gives 0xC0 | 3 = C3 and then 0x80 | 0x29 =
            // A9. The final continuation byte below is shared by all three lengths.
            if (cp < 0x800) {
                buffer[n++] = static_cast<char>(0xC0 | (cp >> 6));
            } else if (cp < 0x10000) {
                buffer[n++] = static_cast<char>(0xE0 | (cp >> 12));
                buffer[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            } else {
                buffer[n++] = static_cast<char>(0xF0 | (cp >> 18));
                buffer[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                buffer[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            }
            buffer[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.append(buffer, n);
}

// UTF-16 code units, low byte first.
void AppendAsUtf16le(std::string& out, std::u16string_view text) {
    // Each unit takes exactly two bytes, so the string is sized once and filled through a pointer.
    const std::size_t start = out.size();
    out.resize(start + text.size() * 2);
    char* p = out.data() + start;
    for (char16_t c : text) {
        *p++ = static_cast<char>(c & 0xFF);
        *p++ = static_cast<char>(c >> 8);
    }
}

}  // namespace

TSqlWriter::TSqlWriter() = default;

TSqlWriter::~TSqlWriter() {
    CloseFile();
}

namespace {
// Once the buffer reaches this size after a row, it is written out; Open reserves a little more so
// that a row rarely makes the buffer reallocate.
constexpr std::size_t kFlushBytes = 256 * 1024;
}

// The buffered bytes are dropped without being written, so the destructor discards anything that
// Close or Abort did not write out.
void TSqlWriter::CloseFile() {
    if (FFile >= 0) {
        ::close(FFile);
        FFile = -1;
    }
    FBytes.clear();
}

// The loop runs because write may take only part of the data, and it retries when a signal
// interrupts the call. The buffer is cleared even after a failure, so the unwritten bytes are not
// retried.
int TSqlWriter::Flush() {
    const char* data = FBytes.data();
    std::size_t left = FBytes.size();
    int error = 0;
    while (left > 0) {
        const ssize_t written = ::write(FFile, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    FBytes.clear();
    return error;
}

void TSqlWriter::Open() {
    LastError.clear();
    CloseFile();
    if (Creator == nullptr) {
        throw TException(
            Format("Cannot write \"%s\": no statement builder was given", FileName.c_str()));
    }
    // No O_TRUNC, so a file held by another run keeps its content when the lock below fails; a new
    // file gets mode 0644.
    const int fd = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw TException(
            Format("Cannot open file \"%s\". %s", FileName.c_str(), std::strerror(errno)));
    }
    // Other writers are kept out (advisory, as Linux locks are) before the file is emptied.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        // errno is saved before close can change it; EWOULDBLOCK comes from the non-blocking lock
        // when another run holds the file.
        const int error = errno;
        ::close(fd);
        throw TException(Format("Cannot open file \"%s\". %s", FileName.c_str(),
                                error == EWOULDBLOCK ? "The file is being written by another run."
                                                     : std::strerror(error)));
    }
    FFile = fd;
    FBytes.clear();
    FBytes.reserve(kFlushBytes + 4096);
    // FF FE is the UTF-16LE byte-order mark, written only for the Unicode encoding.
    if (Unicode) {
        FBytes.append("\xFF\xFE");
    }
    Encode(Utf8ToUtf16(Creator->GetScriptPreamble()), FBytes);
    // The writer's own load type decides whether the delete statement is written, not the
    // builder's.
    if (LoadType == TLoadType::Replace) {
        Encode(Utf8ToUtf16(Creator->GetDeleteSql()) + u";\r\n", FBytes);
    }
    // The ";" CR LF becomes part of the template's last segment, so every written row ends with
    // it.
    const std::u16string rowSql = Utf8ToUtf16(Creator->GetRowSql()) + u";\r\n";
    Template = Creator->MakeTemplate(rowSql);
    const std::size_t fieldCount = Creator->Fields().size();
    // Each segment is encoded once here, so a row only appends bytes; there is one segment more
    // than there are slots.
    FSegments.assign(Template.SlotCount() + 1, std::string());
    for (std::size_t k = 0; k < FSegments.size(); ++k) {
        Encode(Template.Segment(k), FSegments[k]);
    }
    FPlaceholders.assign(fieldCount, std::string());
    for (std::size_t i = 0; i < fieldCount; ++i) {
        Encode(Template.Placeholder(static_cast<int>(i)), FPlaceholders[i]);
    }
    FLiterals.assign(fieldCount, std::string());
    FFilled.assign(fieldCount, 0);
    FDateSerial.assign(fieldCount, 0);
    FNumber.assign(fieldCount, 0);
    for (std::size_t i = 0; i < fieldCount; ++i) {
        FDateSerial[i] = Creator->WantsDateSerial(static_cast<int>(i)) ? 1 : 0;
        FNumber[i] = Creator->WantsNumber(static_cast<int>(i)) ? 1 : 0;
    }
    FRowError.clear();
}

std::size_t TSqlWriter::LiteralAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= FLiterals.size()) {
        throw TException(Format("The script has no field %d to take a value", index + 1));
    }
    return static_cast<std::size_t>(index);
}

void TSqlWriter::KeepLiteral(std::size_t at) {
    FLiterals[at].clear();
    Encode(FLiteral, FLiterals[at]);
    FFilled[at] = 1;
}

template <class TAppend>
void TSqlWriter::SetLiteral(int index, TAppend&& append) {
    LastError.clear();
    if (Creator == nullptr) {
        return;
    }
    // An index outside the fields throws here, before any error is recorded, instead of failing
    // only its row.
    const std::size_t at = LiteralAt(index);
    FLiteral.clear();
    try {
        append();
    } catch (const TException& e) {
        // Only the row's first refusal is kept for WriteRow, and the refused field is not marked
        // filled.
        if (FRowError.empty()) {
            FRowError = e.what();
        }
        return;
    }
    KeepLiteral(at);
}

void TSqlWriter::SetValue(int index, std::u16string_view value) {
    SetLiteral(index, [&] { Creator->AppendValueLiteral(FLiteral, index, value); });
}

bool TSqlWriter::WantsDateSerial(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < FDateSerial.size() &&
           FDateSerial[static_cast<std::size_t>(index)] != 0;
}

void TSqlWriter::SetDateSerial(int index, double serial) {
    // The builder would write no literal for a field that takes no serial.
    if (Creator != nullptr && !WantsDateSerial(index)) {
        throw TException(Format("Field %d of the script takes no date serial value", index + 1));
    }
    SetLiteral(index, [&] { Creator->AppendDateSerialLiteral(FLiteral, index, serial); });
}

bool TSqlWriter::WantsNumber(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < FNumber.size() &&
           FNumber[static_cast<std::size_t>(index)] != 0;
}

void TSqlWriter::SetNumber(int index, double value) {
    if (Creator != nullptr && !WantsNumber(index)) {
        throw TException(Format("Field %d of the script takes no number value", index + 1));
    }
    SetLiteral(index, [&] { Creator->AppendNumberLiteral(FLiteral, index, value); });
}

void TSqlWriter::WriteRow() {
    LastError.clear();
    if (!FRowError.empty()) {
        // A row with a refused value is not written at all, rather than with a value missing.
        LastError = std::move(FRowError);
        FRowError.clear();
        std::fill(FFilled.begin(), FFilled.end(), 0);
        return;
    }
    // A field given no value this row keeps its placeholder.
    const std::size_t slots = Template.SlotCount();
    // Each slot appends the text before it and then its field's literal, or the field's
    // placeholder when no literal was set. With slots for A and then B and only A set, a row is
    // seg0, A's literal, seg1, B's placeholder, seg2.
    for (std::size_t slot = 0; slot < slots; ++slot) {
        FBytes.append(FSegments[slot]);
        const auto field = static_cast<std::size_t>(Template.SlotField(slot));
        FBytes.append(FFilled[field] ? FLiterals[field] : FPlaceholders[field]);
    }
    FBytes.append(FSegments[slots]);
    std::fill(FFilled.begin(), FFilled.end(), 0);
    // With no open file, the built row is dropped, so the buffer does not grow.
    if (FFile < 0) {
        FBytes.clear();
    } else if (FBytes.size() >= kFlushBytes) {
        if (const int error = Flush(); error != 0) {
            LastError =
                Format("Cannot write to file \"%s\". %s", FileName.c_str(), std::strerror(error));
        }
    }
}

void TSqlWriter::Close() {
    LastError.clear();
    if (FFile < 0) {
        return;
    }
    // Only Close appends the script end; Abort writes out what is buffered without it.
    Encode(Utf8ToUtf16(Creator->GetScriptEnd()), FBytes);
    Finish();
}

void TSqlWriter::Abort() {
    LastError.clear();
    if (FFile < 0) {
        return;
    }
    Finish();
}

void TSqlWriter::Finish() {
    int error = Flush();
    // A failure to close is reported only when the flush succeeded, so the first error is the one
    // reported.
    if (::close(FFile) != 0 && error == 0) {
        error = errno;
    }
    FFile = -1;
    if (error != 0) {
        LastError =
            Format("Cannot write to file \"%s\". %s", FileName.c_str(), std::strerror(error));
    }
}

// Chooses the encoding by the Unicode flag as it is at each call; Open, KeepLiteral and Close all
// encode through here.
void TSqlWriter::Encode(std::u16string_view text, std::string& out) const {
    if (Unicode) {
        AppendAsUtf16le(out, text);
    } else {
        AppendAsUtf8(out, text);
    }
}

}  // namespace tavrio
