/*
 * Builds zip packages in memory for tests, most often small spreadsheet workbooks. Add collects
 * named parts in order, and the static helpers only build XML strings to pass to it. Workbook
 * chains these helpers into a ready builder. Nothing is zipped until Bytes, which runs libzip over
 * the collected parts and returns the archive's bytes.
 */
#pragma once

#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavrio::testing {

// Builds a zip package in memory: parts by name, stored or deflated, in the order added. Names
// are kept as given, so one part may be added twice in different letter case.
class TPackageBuilder {
public:
    // Returns the builder so calls can chain; nothing is checked until Bytes.
    TPackageBuilder& Add(std::string name, std::string content, bool deflate = true) {
        FParts.push_back({std::move(name), std::move(content), deflate});
        return *this;
    }

    // The parts of a small valid workbook around one sheet's XML: rels, workbook with one sheet
    // named `sheetName`, and, when given, shared strings and styles.
    static TPackageBuilder Workbook(const std::string& sheetXml,
                                    const std::string& sharedStringsXml = {},
                                    const std::string& stylesXml = {},
                                    const std::string& sheetName = "Sheet1",
                                    bool date1904 = false) {
        TPackageBuilder b;
        b.Add("[Content_Types].xml",
              "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/"
              "2006/content-types\"/>");
        b.Add("_rels/.rels", Rels("<Relationship Id=\"rId1\" Type=\"" + RelType("officeDocument") +
                                  "\" Target=\"xl/workbook.xml\"/>"));
        // The worksheet is always rId1, the id the sheet element in workbook.xml names; shared
        // strings keep rId2 and styles rId3 whichever of them is present.
        std::string rels = "<Relationship Id=\"rId1\" Type=\"" + RelType("worksheet") +
                           "\" Target=\"worksheets/sheet1.xml\"/>";
        if (!sharedStringsXml.empty()) {
            rels += "<Relationship Id=\"rId2\" Type=\"" + RelType("sharedStrings") +
                    "\" Target=\"sharedStrings.xml\"/>";
        }
        if (!stylesXml.empty()) {
            rels += "<Relationship Id=\"rId3\" Type=\"" + RelType("styles") +
                    "\" Target=\"styles.xml\"/>";
        }
        b.Add("xl/_rels/workbook.xml.rels", Rels(rels));
        // With date1904 a workbookPr element is added, so readers count date serials from 1904
        // rather than 1900.
        b.Add("xl/workbook.xml", std::string("<?xml version=\"1.0\"?><workbook xmlns=\"") + kMain +
                                     "\" xmlns:r=\"" + kRel + "\">" +
                                     (date1904 ? "<workbookPr date1904=\"1\"/>" : "") +
                                     "<sheets><sheet name=\"" + sheetName +
                                     "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
        // Parts go in after the package and workbook parts, in the order Bytes will write them.
        b.Add("xl/worksheets/sheet1.xml", sheetXml);
        if (!sharedStringsXml.empty()) {
            b.Add("xl/sharedStrings.xml", sharedStringsXml);
        }
        if (!stylesXml.empty()) {
            b.Add("xl/styles.xml", stylesXml);
        }
        return b;
    }

    // A worksheet part around the given sheetData content.
    static std::string Sheet(const std::string& rows, const std::string& dimension = {}) {
        // The dimension element appears only when given, e.g. Sheet("<row r=\"1\"/>", "A1") yields
        // <dimension ref="A1"/><sheetData><row r="1"/></sheetData> inside the worksheet.
        return std::string("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kMain + "\">" +
               (dimension.empty() ? "" : "<dimension ref=\"" + dimension + "\"/>") + "<sheetData>" +
               rows + "</sheetData></worksheet>";
    }
    static std::string SharedStrings(const std::string& items) {
        return std::string("<?xml version=\"1.0\"?><sst xmlns=\"") + kMain + "\">" + items +
               "</sst>";
    }
    static std::string RelType(const std::string& kind) {
        return "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + kind;
    }
    static std::string Rels(const std::string& items) {
        return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
               "package/2006/relationships\">" +
               items + "</Relationships>";
    }

    std::vector<std::uint8_t> Bytes() const {
        zip_error_t error;
        zip_error_init(&error);
        // An empty buffer source that zip_close fills; ZIP_TRUNCATE makes the archive start with
        // no entries.
        zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
        if (archive == nullptr) {
            throw std::runtime_error("zip_open_from_source failed");
        }
        // Adds a reference so target outlives zip_close, which would otherwise free it with the
        // archive; the zip_source_free calls below drop that reference.
        zip_source_keep(target);
        for (const TPart& part : FParts) {
            // With freep 0 the content is neither copied nor freed; it points into part.Content,
            // which must stay unchanged until zip_close reads it.
            zip_source_t* source =
                zip_source_buffer(archive, part.Content.data(), part.Content.size(), 0);
            const zip_int64_t index =
                zip_file_add(archive, part.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // A source that zip_file_add refused still belongs to the caller, so it is freed
                // here before the archive is discarded unwritten.
                zip_source_free(source);
                zip_discard(archive);
                zip_source_free(target);
                throw std::runtime_error("zip_file_add failed for " + part.Name);
            }
            // Compression is chosen per part by the index zip_file_add returned; compressing
            // happens only at zip_close.
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                     part.Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        }
        // zip_close compresses and writes every part, so failures with the data itself surface
        // here.
        if (zip_close(archive) != 0) {
            zip_discard(archive);
            zip_source_free(target);
            throw std::runtime_error("zip_close failed");
        }
        std::vector<std::uint8_t> bytes;
        zip_stat_t stat;
        // After the close target holds the whole archive; its size from stat sizes the vector,
        // then the source is opened and read in one call.
        zip_source_stat(target, &stat);
        bytes.resize(stat.size);
        zip_source_open(target);
        zip_source_read(target, bytes.data(), bytes.size());
        zip_source_close(target);
        zip_source_free(target);
        return bytes;
    }

private:
    struct TPart {
        std::string Name;
        std::string Content;
        bool Deflate;
    };
    static constexpr const char* kMain =
        "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    static constexpr const char* kRel =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

    // Parts in the order added; duplicate names are kept as separate entries.
    std::vector<TPart> FParts;
};

}  // namespace tavrio::testing
