/*
 * Tests TCompoundFile, the reader of the compound-file containers that hold a workbook's streams.
 * Most containers come from TCompoundFileBuilder in version 3 or 4; TBuiltCompoundFile exposes
 * sector offsets, FAT, mini FAT and directory fields, so a test can damage one structure and
 * expect one exact message. Real workbook files from the test data directory, and truncations of
 * built and real files, check that reading either succeeds whole or fails with a TException whose
 * message quotes the file name. Streams are found by name without regard to case and read whole or
 * as a span.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "input/xls/CompoundFile.h"
#include "platform/Exception.h"
#include "support/CompoundFileBuilder.h"

namespace tavrio {
namespace {

using testing::TBuiltCompoundFile;
using testing::TCompoundFileBuilder;

// Every container here is named "book.xls", so each message is compared whole; damage messages all
// begin with kDamaged.
const std::string kFile = "book.xls";
const std::string kDamaged = "The file \"book.xls\" is damaged: ";

// Byte i is i * 7 + seed + i / 251, kept to 8 bits; the i / 251 term stops the pattern repeating
// every 256 bytes, so a sector read from the wrong place shows. For seed 1, byte 0 is 1 and byte
// 256 is 2, where without the term both would be 1.
std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + seed + i / 251);
    }
    return data;
}

// Returns the TException text, or "(no error)" when nothing is thrown; any other exception leaves
// the test.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TException& e) {
        return e.what();
    }
    return "(no error)";
}

// Parses the bytes and reads every root stream.
void ReadAll(const std::vector<std::uint8_t>& bytes) {
    // Reading every root stream after construction walks each stream's sector chain, so damage in
    // any chain is met.
    const TCompoundFile file(kFile, bytes);
    for (const std::string& name : file.RootStreamNames()) {
        file.ReadStream(name);
    }
}

std::vector<std::uint8_t> FileBytes(const std::string& name) {
    // A missing file leaves the stream failed, and the vector comes back empty.
    std::ifstream in(std::string(TAVRIO_TEST_DATA) + "/xls/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CompoundFileTest, RecognisesTheSignature) {
    // Seven bytes are too few to hold the signature, and null with size 0 is rejected too.
    const std::vector<std::uint8_t> bytes =
        TCompoundFileBuilder().Add("Workbook", "x").Build().Bytes;
    EXPECT_TRUE(TCompoundFile::IsCompoundFile(bytes.data(), bytes.size()));
    EXPECT_FALSE(TCompoundFile::IsCompoundFile(bytes.data(), 7));
    EXPECT_FALSE(TCompoundFile::IsCompoundFile(nullptr, 0));
    const std::uint8_t biff2[] = {0x09, 0x00, 0x04, 0x00, 0x02, 0x00, 0x10, 0x00};
    EXPECT_FALSE(TCompoundFile::IsCompoundFile(biff2, sizeof(biff2)));
    // Construction rejects the same bytes with a message naming the file.
    EXPECT_EQ(MessageOf([&] {
                  TCompoundFile(kFile, std::vector<std::uint8_t>(biff2, biff2 + sizeof(biff2)));
              }),
              "The file \"book.xls\" is not a compound file");
}

// Both versions, streams in the mini stream and in regular sectors, at and around the cutoff,
// an empty stream, a storage (not listed), and enough entries for a multi-sector directory.
TEST(CompoundFileTest, ReadsEveryStreamOfBothVersions) {
    for (const int version : {3, 4}) {
        SCOPED_TRACE(version);
        TCompoundFileBuilder builder(version);
        std::vector<std::string> names;
        std::vector<std::vector<std::uint8_t>> contents;
        // Sizes straddle the 64-byte mini sector and the 4096-byte cutoff between the mini stream
        // and regular sectors; 0 gives an empty stream and 20000 several regular sectors.
        const std::size_t sizes[] = {1, 63, 64, 65, 700, 4095, 4096, 4097, 9000, 0, 20000};
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            names.push_back("Stream" + std::to_string(i));
            contents.push_back(Pattern(sizes[i], static_cast<std::uint8_t>(i)));
            builder.Add(names.back(), contents.back());
            // The storage sits between streams, yet RootStreamNames still equals names, so
            // storages are left out and the order of adding is kept.
            if (i == 3) {
                builder.AddStorage("_VBA_PROJECT_CUR");
            }
        }
        // Sizes run from 100 to 100 + 39 * 37 = 1543 bytes, all under the cutoff.
        for (int i = 0; i < 40; ++i) {  // mini streams filling several regular sectors
            names.push_back("M" + std::to_string(i));
            contents.push_back(Pattern(100 + static_cast<std::size_t>(i) * 37, 9));
            builder.Add(names.back(), contents.back());
        }
        const TBuiltCompoundFile built = builder.Build();
        const TCompoundFile file(kFile, built.Bytes);
        EXPECT_EQ(file.RootStreamNames(), names);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // FindStream must overwrite the 99, so a left-over value fails the check.
            std::uint64_t size = 99;
            ASSERT_TRUE(file.FindStream(names[i], &size)) << names[i];
            EXPECT_EQ(size, contents[i].size());
            EXPECT_EQ(file.ReadStream(names[i]), contents[i]) << names[i];
        }
        // A storage's name is not found as a stream, and reading an absent name fails with its own
        // message.
        EXPECT_FALSE(file.FindStream("_VBA_PROJECT_CUR"));
        EXPECT_EQ(MessageOf([&] { file.ReadStream("Nothing"); }),
                  "The file \"book.xls\" holds no stream \"Nothing\"");
    }
}

TEST(CompoundFileTest, FindsWorkbookAndBookIgnoringCase) {
    struct TCase {
        std::vector<std::string> Streams;
        bool Workbook;
        bool Book;
    };
    const TCase cases[] = {
        {{"Workbook"}, true, false},
        {{"WORKBOOK", "\x05SummaryInformation"}, true, false},
        {{"book"}, false, true},
        {{"Book", "Workbook"}, true, true},
        {{"Ctls",
          "\x05"
          "DocumentSummaryInformation"},
         false,
         false},
        {{"Workbook2", "Boo"}, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Streams.front());
        TCompoundFileBuilder builder;
        for (const std::string& name : c.Streams) {
            // Each stream holds its name plus " data", so "Workbook data" and "WORKBOOK data" are
            // both 13 bytes; lookups ignore case but compare whole names, so "Workbook2" and "Boo"
            // match neither.
            builder.Add(name, name + " data");
        }
        const TCompoundFile file(kFile, builder.Build().Bytes);
        std::uint64_t size = 0;
        EXPECT_EQ(file.FindStream("workbook", &size), c.Workbook);
        if (c.Workbook) {
            EXPECT_EQ(size, 13u);
            EXPECT_EQ(file.ReadStream("Workbook").size(), 13u);
        }
        EXPECT_EQ(file.FindStream("BOOK"), c.Book);
    }
}

// A container large enough to need DIFAT sectors after the header's 109 FAT sector numbers.
TEST(CompoundFileTest, FollowsTheDifatChain) {
    for (const int version : {3, 4}) {
        SCOPED_TRACE(version);
        // A 512-byte DIFAT sector lists 127 FAT sectors; 300 leave 191 beyond the header's 109,
        // needing two DIFAT sectors in version 3, while 110 leave one, needing one in version 4.
        const std::uint32_t fatSectors = version == 3 ? 300 : 110;
        TBuiltCompoundFile built = TCompoundFileBuilder(version)
                                       .Add("Workbook", Pattern(50000, 1))
                                       .Add("Book", Pattern(3000, 2))
                                       .MinFatSectors(fatSectors)
                                       .Build();
        ASSERT_EQ(built.DifatSectors.size(), version == 3 ? 2u : 1u);
        const TCompoundFile file(kFile, built.Bytes);
        EXPECT_EQ(file.ReadStream("Workbook"), Pattern(50000, 1));
        EXPECT_EQ(file.ReadStream("Book"), Pattern(3000, 2));
        // The loop damage is tried on version 3 only, whose file has two DIFAT sectors to link.
        if (version == 4) {
            continue;
        }
        // The last DIFAT sector links back to the first while the header asks for one FAT
        // sector more than two DIFAT sectors list.
        const std::uint32_t first = built.DifatSectors.front();
        // The last 4 bytes of a DIFAT sector link to the next; pointing the last back at the
        // first, with the header count at offset 44 raised to 109 + 254 + 1 = 364, makes the
        // reader follow the link and meet the first sector again.
        built.SetU32(built.SectorOffset(built.DifatSectors.back()) + built.SectorSize - 4, first);
        built.SetU32(44, 109 + 2 * 127 + 1);
        EXPECT_EQ(MessageOf([&] { ReadAll(built.Bytes); }),
                  kDamaged + "the DIFAT chain loops at sector " + std::to_string(first));
    }
}

// A stream whose sectors lie one after another is answered where it lies in the file; one whose
// sectors are out of order is copied once, in chain order.
TEST(CompoundFileTest, AdjacentSectorsAreUsedWhereTheyLieOthersAreCopied) {
    // 5000 bytes fill ten 512-byte sectors, laid out one after another.
    TBuiltCompoundFile built = TCompoundFileBuilder().Add("Workbook", Pattern(5000, 4)).Build();
    {
        // Built from a span, the file answers with pointers into built.Bytes, which must outlive
        // it and stay unchanged while the view is used.
        const TCompoundFile file(kFile, std::span<const std::uint8_t>(built.Bytes));
        std::vector<std::uint8_t> copy;
        // Contiguous sectors are answered in place: the view starts at the first sector's offset
        // and copy stays empty.
        const std::span<const std::uint8_t> view = file.StreamBytes("Workbook", copy);
        EXPECT_EQ(view.data(), built.Bytes.data() + built.SectorOffset(built.StreamStart[0]));
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(std::vector<std::uint8_t>(view.begin(), view.end()), Pattern(5000, 4));
    }
    // Swap the stream's first two sectors (5000 bytes: sectors s to s+9) and relink.
    const std::uint32_t s = built.StreamStart[0];
    // Once the bytes of sectors s and s + 1 are swapped, entry 1 starts at s + 1, whose FAT entry
    // leads to s and then s + 2, so chain order gives the original bytes back.
    std::swap_ranges(built.Bytes.begin() + static_cast<std::ptrdiff_t>(built.SectorOffset(s)),
                     built.Bytes.begin() + static_cast<std::ptrdiff_t>(built.SectorOffset(s + 1)),
                     built.Bytes.begin() + static_cast<std::ptrdiff_t>(built.SectorOffset(s + 1)));
    built.SetU32(built.EntryOffset(1) + TBuiltCompoundFile::kStartAt, s + 1);
    built.SetFat(s + 1, s);
    built.SetFat(s, s + 2);
    const TCompoundFile file(kFile, std::span<const std::uint8_t>(built.Bytes));
    std::vector<std::uint8_t> copy;
    // The chain no longer runs in file order, so StreamBytes fills copy in chain order and the
    // view points at it.
    const std::span<const std::uint8_t> view = file.StreamBytes("Workbook", copy);
    EXPECT_EQ(view.data(), copy.data());
    EXPECT_EQ(copy, Pattern(5000, 4));
    EXPECT_EQ(file.ReadStream("Workbook"), Pattern(5000, 4));
}

TEST(CompoundFileTest, IgnoresTheHighHalfOfVersion3Sizes) {
    TBuiltCompoundFile built = TCompoundFileBuilder().Add("Workbook", Pattern(5000, 3)).Build();
    // Writes junk into the upper 4 bytes of entry 1's 8-byte size; a version 3 size uses only the
    // lower 32 bits, so 5000 is still read.
    built.SetU32(built.EntryOffset(1) + TBuiltCompoundFile::kSizeAt + 4, 0xDEADBEEF);
    const TCompoundFile file(kFile, built.Bytes);
    std::uint64_t size = 0;
    EXPECT_TRUE(file.FindStream("Workbook", &size));
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(file.ReadStream("Workbook"), Pattern(5000, 3));
}

// Each case damages one structure of a file holding a regular "Workbook" stream (entry 1) and a
// mini stream "Book" (entry 2), and expects the message that names the damage.
TEST(CompoundFileTest, ReportsDamage) {
    struct TCase {
        const char* Name;
        int Version;
        std::function<void(TBuiltCompoundFile&)> Damage;
        std::string Message;
    };
    // In each file Workbook's 10000 bytes fill 20 sectors from sector 0, Book's 300 bytes fill 5
    // mini sectors from mini sector 0, and the directory holds 4 entries; the messages show 24
    // sectors, the directory at sector 22 and the FAT at 23.
    const std::vector<TCase> cases = {
        {"FAT cycle", 3,
         [](TBuiltCompoundFile& f) { f.SetFat(f.StreamStart[0] + 3, f.StreamStart[0] + 1); },
         "the FAT chain of stream \"Workbook\" loops at sector 1"},
        {"FAT cycle on itself, version 4", 4,
         [](TBuiltCompoundFile& f) { f.SetFat(f.StreamStart[0], f.StreamStart[0]); },
         "the FAT chain of stream \"Workbook\" loops at sector 0"},
        {"sector out of range", 3,
         [](TBuiltCompoundFile& f) { f.SetFat(f.StreamStart[0] + 2, 100000); },
         "the FAT chain of stream \"Workbook\" points to sector 100000, beyond the 24 sectors "
         "of the file"},
        {"chain shorter than the size", 3,
         [](TBuiltCompoundFile& f) {
             // Ending the chain after its fifth sector leaves 5 * 512 = 2560 bytes for a stream of
             // 10000.
             f.SetFat(f.StreamStart[0] + 4, TBuiltCompoundFile::kEndOfChain);
         },
         "stream \"Workbook\" claims 10000 bytes but its sector chain holds only 2560"},
        {"chain through a free sector", 3,
         [](TBuiltCompoundFile& f) {
             // A free-sector mark also ends the chain after 5 sectors, giving the same message.
             f.SetFat(f.StreamStart[0] + 4, TBuiltCompoundFile::kFreeSector);
         },
         "stream \"Workbook\" claims 10000 bytes but its sector chain holds only 2560"},
        {"size larger than the file", 3,
         [](TBuiltCompoundFile& f) {
             // 0x7FFFFFFF is 2147483647, far more than 24 sectors hold.
             f.SetU32(f.EntryOffset(1) + TBuiltCompoundFile::kSizeAt, 0x7FFFFFFF);
         },
         "stream \"Workbook\" claims 2147483647 bytes, more than the whole file holds"},
        {"64-bit size larger than the file", 4,
         [](TBuiltCompoundFile& f) {
             // Version 4 sizes are 64-bit; 1 << 60 is 1152921504606846976.
             f.SetU64(f.EntryOffset(1) + TBuiltCompoundFile::kSizeAt, 1ull << 60);
         },
         "stream \"Workbook\" claims 1152921504606846976 bytes, more than the whole file holds"},
        {"mini size larger than its chain", 3,
         [](TBuiltCompoundFile& f) {
             // 4000 stays under the 4096 cutoff, so Book is still read from the mini stream, whose
             // chain holds 5 * 64 = 320 bytes.
             f.SetU32(f.EntryOffset(2) + TBuiltCompoundFile::kSizeAt, 4000);
         },
         "stream \"Book\" claims 4000 bytes but its mini sector chain holds only 320"},
        {"mini FAT cycle", 3,
         [](TBuiltCompoundFile& f) { f.SetMiniFat(f.StreamStart[1] + 2, f.StreamStart[1]); },
         "the mini FAT chain of stream \"Book\" loops at mini sector 0"},
        {"mini sector beyond the mini stream", 3,
         [](TBuiltCompoundFile& f) { f.SetMiniFat(f.StreamStart[1], 9); },
         "the mini FAT chain of stream \"Book\" points to mini sector 9, beyond the 5 mini "
         "sectors of the mini stream"},
        {"mini stream cut short", 3,
         [](TBuiltCompoundFile& f) {
             // Entry 0's size is the mini stream's size; 200 bytes hold only 4 mini sectors, 0 to
             // 3, so Book's fifth mini sector, 4, lies beyond.
             f.SetU32(f.EntryOffset(0) + TBuiltCompoundFile::kSizeAt, 200);
         },
         "the mini FAT chain of stream \"Book\" points to mini sector 4, beyond the 4 mini "
         "sectors of the mini stream"},
        {"directory cycle", 3,
         [](TBuiltCompoundFile& f) { f.SetEntryField(2, TBuiltCompoundFile::kLeftAt, 2); },
         "the directory tree loops at entry 2"},
        {"directory link to the root", 3,
         [](TBuiltCompoundFile& f) { f.SetEntryField(2, TBuiltCompoundFile::kRightAt, 0); },
         "the directory tree loops at entry 0"},
        {"directory link out of range", 3,
         [](TBuiltCompoundFile& f) { f.SetEntryField(2, TBuiltCompoundFile::kLeftAt, 77); },
         "the directory refers to entry 77 but holds only 4 entries"},
        {"directory chain loop", 3,
         [](TBuiltCompoundFile& f) { f.SetFat(f.DirectorySector, f.DirectorySector); },
         "the FAT chain of the directory loops at sector 22"},
        {"no root entry", 3, [](TBuiltCompoundFile& f) { f.Bytes[f.EntryOffset(0) + 66] = 1; },
         "the directory has no root entry"},
        {"FAT count beyond the file", 3, [](TBuiltCompoundFile& f) { f.SetU32(44, 1000); },
         "the header lists 1000 FAT sectors but the file holds only 24 sectors"},
        {"FAT sector missing from the DIFAT", 3, [](TBuiltCompoundFile& f) { f.SetU32(44, 2); },
         "the DIFAT ends after 1 of the 2 FAT sectors"},
        {"FAT sector out of range", 3, [](TBuiltCompoundFile& f) { f.SetU32(76, 5000); },
         "FAT sector 5000 lies beyond the 24 sectors of the file"},
        {"unsupported sector size", 3, [](TBuiltCompoundFile& f) { f.Bytes[30] = 10; },
         "unsupported version 3 with sector shift 10"},
        {"truncated file", 3,
         [](TBuiltCompoundFile& f) { f.Bytes.erase(f.Bytes.end() - 100, f.Bytes.end()); },
         "the file ends inside FAT sector 23"},
        {"truncated header", 3,
         [](TBuiltCompoundFile& f) { f.Bytes.erase(f.Bytes.begin() + 300, f.Bytes.end()); },
         "the file ends inside its header"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBuiltCompoundFile built = TCompoundFileBuilder(c.Version)
                                       .Add("Workbook", Pattern(10000, 1))
                                       .Add("Book", Pattern(300, 2))
                                       .AddStorage("Storage")
                                       .Build();
        // The undamaged file must read first, so each message comes from the damage alone.
        ASSERT_NO_THROW(ReadAll(built.Bytes));
        c.Damage(built);
        EXPECT_EQ(MessageOf([&] { ReadAll(built.Bytes); }), kDamaged + c.Message);
    }
}

// Every prefix of a valid file either fails with a damage message or, where only padding was
// cut, still reads the same streams.
TEST(CompoundFileTest, EveryTruncationFailsCleanly) {
    const TBuiltCompoundFile built = TCompoundFileBuilder()
                                         .Add("Workbook", Pattern(5000, 1))
                                         .Add("Book", Pattern(700, 2))
                                         .Build();
    // Prefixes grow 3 bytes at a time from 0; those too short for the signature get the
    // not-a-compound-file message, longer ones a damage message.
    for (std::size_t size = 0; size < built.Bytes.size(); size += 3) {
        const std::vector<std::uint8_t> prefix(
            built.Bytes.begin(), built.Bytes.begin() + static_cast<std::ptrdiff_t>(size));
        const std::string message = MessageOf([&] { ReadAll(prefix); });
        EXPECT_TRUE(message.rfind(kDamaged, 0) == 0 ||
                    message == "The file \"book.xls\" is not a compound file")
            << size << ": " << message;
    }
}

TEST(CompoundFileTest, ReadsWorkbooksWrittenByOtherPrograms) {
    struct TCase {
        const char* File;
        std::vector<std::string> Streams;
        bool EndsInPadding;  // the last sector ends in padding after a stream's last byte
    };
    const TCase cases[] = {
        {"workbook-biff8.xls", {"Workbook"}, true},
        {"book-biff5.xls", {"Book"}, false},
        {"book-and-workbook.xls", {"Book", "Workbook"}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        // FromFile reads from disk; each listed stream must read to exactly its size and open with
        // a BOF record.
        const TCompoundFile file =
            TCompoundFile::FromFile(std::string(TAVRIO_TEST_DATA) + "/xls/" + c.File);
        for (const std::string& name : c.Streams) {
            std::uint64_t size = 0;
            ASSERT_TRUE(file.FindStream(name, &size)) << name;
            const std::vector<std::uint8_t> stream = file.ReadStream(name);
            ASSERT_EQ(stream.size(), size);
            ASSERT_GE(stream.size(), 8u);
            EXPECT_EQ(stream[0], 0x09);  // BOF
            EXPECT_EQ(stream[1], 0x08);
            // The BOF's version word: BIFF5 in "Book", BIFF8 in "Workbook".
            EXPECT_EQ(stream[4] | (stream[5] << 8), name == "Book" ? 0x0500 : 0x0600);
        }
        // Workbook is found only in the files listing it.
        EXPECT_EQ(file.FindStream("Workbook"),
                  std::find(c.Streams.begin(), c.Streams.end(), "Workbook") != c.Streams.end());

        // Cut anywhere, a real file fails with a damage message or, where only padding after
        // the streams was cut, still reads them whole.
        const std::vector<std::uint8_t> whole = FileBytes(c.File);
        // Counts prefixes, taken 5 bytes apart, that still read every stream whole.
        int readable = 0;
        for (std::size_t size = 0; size < whole.size(); size += 5) {
            const std::vector<std::uint8_t> prefix(
                whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            try {
                const TCompoundFile cut(kFile, prefix);
                for (const std::string& name : c.Streams) {
                    EXPECT_EQ(cut.ReadStream(name), file.ReadStream(name)) << size;
                }
                ++readable;
            } catch (const TException& e) {
                const std::string message = e.what();
                EXPECT_TRUE(message.rfind(kDamaged, 0) == 0 ||
                            message == "The file \"book.xls\" is not a compound file")
                    << size << ": " << message;
            }
        }
        // Only a file whose last sector ends in padding can lose bytes and still read, so readable
        // prefixes must exist exactly in that case.
        EXPECT_EQ(readable > 0, c.EndsInPadding);
    }
}

TEST(CompoundFileTest, MissingFileNamesTheReason) {
    // The message quotes the path and appends the system's reason the open failed.
    const std::string name = std::string(TAVRIO_TEST_DATA) + "/xls/no-such-file.xls";
    EXPECT_EQ(MessageOf([&] { TCompoundFile::FromFile(name); }),
              "Cannot open file \"" + name + "\". No such file or directory");
}

}  // namespace
}  // namespace tavrio
