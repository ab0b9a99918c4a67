/*
 * Opens a zip package read-only with libzip, from a file or from caller-owned bytes, and reads its
 * parts in chunks under the size, ratio and cancel limits of TPackageLimits. OpenFile and
 * OpenMemory build the archive and then IndexEntries, which maps each normalized part name to its
 * zip index. HasPart, ClaimedSize, ReadPart and StreamPart all look a part up through that map.
 * ReadPart and StreamPart end in StreamPartInto, which pulls chunks either in turn or through a
 * TReadAhead thread. Every failure after opening goes through Fail, so messages name the file and
 * the part.
 */
#include "input/xlsx/PackageArchive.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "input/xlsx/ReadAhead.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"

namespace tavrio {

namespace {

// Each zip_fread asks for this many bytes, so every buffer handed to StreamPartInto must hold at
// least 64 KiB.
constexpr std::size_t kChunkBytes = std::size_t{1} << 16;
// Parts from this size on (as the zip directory claims it) are decompressed ahead.
constexpr std::uint64_t kReadAheadBytes = std::uint64_t{1} << 20;

// For open and read failures errno is read here, at the time of the call, so this must run before
// anything else can change it.
std::string OpenErrorText(int code) {
    switch (code) {
        case ZIP_ER_NOENT:
            return "the file does not exist";
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
            return std::string("the file cannot be read (") + std::strerror(errno) + ")";
        case ZIP_ER_NOZIP:
            return "the file is not a workbook package (no zip directory found); it may be "
                   "encrypted, damaged or in another format";
        case ZIP_ER_INCONS:
            return "the package's zip directory is damaged";
        case ZIP_ER_MEMORY:
            return "not enough memory to read the package's zip directory";
        // A zip_error_t is built from the code only to get libzip's own message, and is finished
        // again before returning.
        default: {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            std::string text =
                std::string("the package cannot be opened (") + zip_error_strerror(&error) + ")";
            zip_error_fini(&error);
            return text;
        }
    }
}

// Why a file without a zip directory is no package, from its first bytes.
std::string NotAPackageText(std::span<const std::uint8_t> head) {
    // A file whose first eight bytes match these is reported as a compound file rather than as a
    // damaged package.
    static constexpr std::uint8_t kCompoundFile[8] = {0xD0, 0xCF, 0x11, 0xE0,
                                                      0xA1, 0xB1, 0x1A, 0xE1};
    if (head.size() >= 8 && std::memcmp(head.data(), kCompoundFile, 8) == 0) {
        return "the file is a compound file, not a workbook package: a password-protected "
               "(encrypted) workbook, or a binary workbook under a package's name";
    }
    // OpenFile also passes an empty head when the file cannot be reopened for its first bytes.
    if (head.empty()) {
        return "the file is empty; it is no workbook package";
    }
    return OpenErrorText(ZIP_ER_NOZIP);
}

// Closes a part opened for reading.
struct TZipFileCloser {
    // Used with unique_ptr so an opened part is closed on every exit, including the exceptions
    // Fail raises mid-read.
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

TPackageArchive::TPackageArchive(zip* archive, std::string displayName,
                                 const TPackageLimits& limits)
    : FZip(archive), FDisplayName(std::move(displayName)), FLimits(limits) {}

TPackageArchive::~TPackageArchive() {
    if (FZip != nullptr) {
        // The archive is opened read-only, so it is discarded rather than closed, and nothing is
        // written back.
        zip_discard(FZip);
    }
}

std::unique_ptr<TPackageArchive> TPackageArchive::OpenFile(const std::string& fileName,
                                                           const TPackageLimits& limits) {
    int code = 0;
    zip_t* archive = zip_open(fileName.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        // Only for a missing zip directory is the file reopened, to read up to eight bytes that
        // tell a compound file or an empty file apart.
        if (code == ZIP_ER_NOZIP) {
            std::uint8_t head[8] = {};
            std::size_t got = 0;
            if (std::FILE* file = std::fopen(fileName.c_str(), "rb")) {
                got = std::fread(head, 1, sizeof head, file);
                std::fclose(file);
            }
            throw TPackageOpenError(fileName + ": " + NotAPackageText({head, got}));
        }
        throw TPackageOpenError(fileName + ": " + OpenErrorText(code));
    }
    // The constructor is private, so make_unique cannot be used. If IndexEntries throws, the
    // unique_ptr destroys the archive and zip_discard runs.
    std::unique_ptr<TPackageArchive> result(new TPackageArchive(archive, fileName, limits));
    result->IndexEntries();
    return result;
}

std::unique_ptr<TPackageArchive> TPackageArchive::OpenMemory(std::span<const std::uint8_t> bytes,
                                                             const std::string& displayName,
                                                             const TPackageLimits& limits) {
    zip_error_t error;
    zip_error_init(&error);
    // The last-but-one argument 0 tells libzip not to free the bytes, which is why the caller must
    // keep them alive while the archive is open.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        throw TPackageOpenError(displayName + ": " + OpenErrorText(code));
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        // When no archive was opened the source is still owned here, so it is freed before
        // throwing.
        zip_source_free(source);
        throw TPackageOpenError(displayName + ": " +
                                (code == ZIP_ER_NOZIP ? NotAPackageText(bytes.first(
                                                            std::min<std::size_t>(bytes.size(), 8)))
                                                      : OpenErrorText(code)));
    }
    zip_error_fini(&error);
    std::unique_ptr<TPackageArchive> result(new TPackageArchive(archive, displayName, limits));
    result->IndexEntries();
    return result;
}

// Strips every leading slash or backslash, turns backslashes into slashes and lowers ASCII letters
// only. For example, "/XL\Workbook.xml" becomes "xl/workbook.xml".
std::string TPackageArchive::PartKey(std::string_view partName) {
    while (!partName.empty() && (partName.front() == '/' || partName.front() == '\\')) {
        partName.remove_prefix(1);
    }
    std::string key(partName);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (c == '\\') {
            c = '/';
        }
    }
    return key;
}

void TPackageArchive::IndexEntries() {
    const zip_int64_t count = zip_get_num_entries(FZip, 0);
    if (count < 0) {
        throw TPackageOpenError(FDisplayName + ": the package's zip directory cannot be read");
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        // Raw names are taken without encoding conversion, so non-ASCII letters are compared byte
        // for byte and keep their case.
        const char* name = zip_get_name(FZip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name == nullptr) {
            throw TPackageOpenError(
                Format("%s: entry %lld of the zip directory has no readable name",
                       FDisplayName.c_str(), static_cast<long long>(i) + 1));
        }
        std::string key = PartKey(name);
        // Names ending in "/" are folder entries; they are skipped, as are names made only of
        // slashes.
        if (key.empty() || key.back() == '/') {
            continue;  // folders
        }
        // Two entries that normalize to one key, such as "xl/a.xml" and "XL/A.xml", are refused.
        // This goes through Fail, so it raises a plain TException, not TPackageOpenError.
        if (!FEntries.emplace(key, static_cast<std::uint64_t>(i)).second) {
            Fail(name, "the package holds this part more than once");
        }
    }
}

bool TPackageArchive::HasPart(std::string_view partName) const {
    return FEntries.count(PartKey(partName)) != 0;
}

std::uint64_t TPackageArchive::ClaimedSize(std::string_view partName) const {
    auto it = FEntries.find(PartKey(partName));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (it == FEntries.end() || zip_stat_index(FZip, it->second, 0, &stat) != 0 ||
        (stat.valid & ZIP_STAT_SIZE) == 0) {
        // 0 covers a missing part, a failed stat and a size the directory does not record alike.
        return 0;
    }
    return stat.size;
}

std::uint64_t TPackageArchive::EntryOf(std::string_view partName) const {
    auto it = FEntries.find(PartKey(partName));
    if (it == FEntries.end()) {
        Fail(partName, "the part is missing from the package");
    }
    return it->second;
}

void TPackageArchive::Fail(std::string_view partName, std::string_view what) const {
    std::string message = FDisplayName;
    message += ": ";
    message += partName;
    message += ": ";
    message += what;
    throw TException(message);
}

std::string TPackageArchive::ReadPart(std::string_view partName) const {
    std::string text;
    StreamPart(partName, [&](const char* data, std::size_t size) {
        // The check runs before appending, so the text never exceeds MaxSmallPartBytes. The part
        // is refused in the chunk that would cross the limit.
        if (text.size() + size > FLimits.MaxSmallPartBytes) {
            Fail(partName, Format("the part is larger than %llu bytes",
                                  static_cast<unsigned long long>(FLimits.MaxSmallPartBytes)));
        }
        text.append(data, size);
    });
    return text;
}

void TPackageArchive::StreamPart(std::string_view partName, const TChunkSink& sink) const {
    // One chunk buffer is reused for every piece, so the pointer a sink receives holds its bytes
    // only until the sink returns.
    std::string chunk(kChunkBytes, '\0');
    StreamPartInto(
        partName, [&](std::size_t) { return chunk.data(); },
        [&](std::size_t count) { sink(chunk.data(), count); });
}

void TPackageArchive::StreamPartInto(std::string_view partName,
                                     const std::function<char*(std::size_t)>& buffer,
                                     const std::function<void(std::size_t)>& filled) const {
    const std::uint64_t index = EntryOf(partName);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(FZip, index, 0, &stat) != 0) {
        Fail(partName, "the part's zip entry cannot be read");
    }
    // A part is refused as encrypted only when the directory reports an encryption method other
    // than none.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
        Fail(partName, "the part is encrypted");
    }
    // When the compressed size is unknown it counts as 0. The ratio test then fails any such part
    // as soon as it passes RatioFloorBytes.
    const std::uint64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0;
    std::unique_ptr<zip_file_t, TZipFileCloser> file(zip_fopen_index(FZip, index, 0));
    if (!file) {
        Fail(partName, std::string("the part cannot be opened (") +
                           zip_error_strerror(zip_get_error(FZip)) + ")");
    }
    // Counts the bytes actually decompressed, not the size the directory claims, so a lying
    // directory cannot get past the limits.
    std::uint64_t total = 0;
    // One chunk of the part into `destination`: its size, 0 at the end. Raises on damage and on
    // a part that grows past the limits.
    auto produce = [&](char* destination) -> std::size_t {
        // zip_fread returns 0 at the end of the part and a negative value on damage.
        const zip_int64_t got = zip_fread(file.get(), destination, kChunkBytes);
        if (got < 0) {
            Fail(partName, std::string("the part is damaged (") +
                               zip_error_strerror(zip_file_get_error(file.get())) + ")");
        }
        total += static_cast<std::uint64_t>(got);
        // The limits are checked after each chunk, so at most one chunk beyond a limit is
        // decompressed before the read stops.
        if (total > FLimits.MaxPartBytes) {
            Fail(partName, Format("the part decompresses to more than %llu bytes",
                                  static_cast<unsigned long long>(FLimits.MaxPartBytes)));
        }
        // Dividing rather than multiplying compressed by MaxRatio avoids overflow. For example,
        // with 1 MiB compressed and a ratio of 250, the read fails once just over 250 MiB have
        // arrived, which is also past the 64 MiB floor.
        if (total > FLimits.RatioFloorBytes && total / FLimits.MaxRatio > compressed) {
            Fail(partName,
                 Format("the part decompresses to more than %llu times its compressed size of "
                        "%llu bytes; the package looks like a decompression bomb",
                        static_cast<unsigned long long>(FLimits.MaxRatio),
                        static_cast<unsigned long long>(compressed)));
        }
        return static_cast<std::size_t>(got);
    };
    // A large compressed part is decompressed on a thread of its own while its bytes are
    // consumed (nothing else uses the archive meanwhile); a small one, or one without a thread
    // to be had, in turn.
    const bool large = (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size >= kReadAheadBytes &&
                       (stat.valid & ZIP_STAT_COMP_METHOD) != 0 && stat.comp_method != ZIP_CM_STORE;
    // Declared after file, total and produce, which it calls, so it is destroyed before any of
    // them.
    std::unique_ptr<TReadAhead> ahead;
    if (large) {
        try {
            ahead = std::make_unique<TReadAhead>(produce, kChunkBytes);
        } catch (const std::system_error&) {
            // no thread to be had: the part is read in turn
        }
    }
    for (;;) {
        // buffer is asked again for each chunk, so the caller may hand out a new place every time,
        // for example to grow one string in place.
        char* destination = buffer(kChunkBytes);
        const std::size_t got = ahead ? ahead->Next(destination) : produce(destination);
        if (got == 0) {
            break;
        }
        filled(got);
    }
}

}  // namespace tavrio
