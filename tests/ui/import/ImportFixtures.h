#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "input/xlsx/SheetReader.h"
#include "support/PackageBuilder.h"
#include "ui/common/QtText.h"

// Small workbooks written for the import form's tests: one sheet of text cells.
namespace tavrio::uitest {

inline std::string Escaped(const QString& text) {
    return ToUtf8(text.toHtmlEscaped());
}

// Writes an .xlsx file whose sheet `sheetName` holds the rows (each a list of cell texts).
inline void WriteWorkbook(const QString& fileName, const std::vector<QStringList>& rows,
                          const std::string& sheetName = "Data") {
    std::string xml;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        xml += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (std::size_t c = 0; c < static_cast<std::size_t>(rows[r].size()); ++c) {
            const QString& text = rows[r][static_cast<qsizetype>(c)];
            if (text.isEmpty()) {
                continue;
            }
            xml += "<c r=\"" + ColumnLetters(static_cast<std::uint32_t>(c + 1)) +
                   std::to_string(r + 1) + "\" t=\"inlineStr\"><is><t xml:space=\"" +
                   "preserve\">" + Escaped(text) + "</t></is></c>";
        }
        xml += "</row>";
    }
    const auto bytes = testing::TPackageBuilder::Workbook(testing::TPackageBuilder::Sheet(xml),
                                                          {}, {}, sheetName)
                           .Bytes();
    QFile file(fileName);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A sheet of `count` data rows under the header, cells "r<row>c<column>".
inline std::vector<QStringList> NumberedRows(const QStringList& header, int count) {
    std::vector<QStringList> rows{header};
    for (int r = 1; r <= count; ++r) {
        QStringList row;
        for (int c = 1; c <= header.size(); ++c) {
            row.append(QStringLiteral("r%1c%2").arg(r).arg(c));
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace tavrio::uitest
