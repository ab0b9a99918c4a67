// Writes a variant of the fixture content with the npm package xlsx: node write_sheetjs.js
// CONTENT_JSON OUT BOOKTYPE. CONTENT_JSON is what `content.py VARIANT` prints; BOOKTYPE one of
// biff2, biff3, biff4, biff5, biff8, xlsx. The package is found through NODE_PATH.
const fs = require("fs");
const XLSX = require("xlsx");

const ERRORS = {"#NULL!": 0x00, "#DIV/0!": 0x07, "#VALUE!": 0x0f, "#REF!": 0x17, "#NAME?": 0x1d,
                "#NUM!": 0x24, "#N/A": 0x2a};

function cellOf([kind, value, format]) {
    let cell;
    switch (kind) {
        case "int":
        case "num":
        case "date":
            cell = {t: "n", v: value};
            break;
        case "text":
            cell = {t: "s", v: value};
            break;
        case "bool":
            cell = {t: "b", v: value};
            break;
        case "error":
            cell = {t: "e", v: ERRORS[value], w: value};
            break;
        case "formula":
            cell = {t: typeof value[1] === "number" ? "n" : "s", v: value[1], f: value[0]};
            break;
        default:
            throw new Error("unknown cell kind " + kind);
    }
    if (format) cell.z = format;
    return cell;
}

const [contentPath, out, bookType] = process.argv.slice(2);
const sheets = JSON.parse(fs.readFileSync(contentPath, "utf8"));
const wb = XLSX.utils.book_new();
for (const [name, rows] of sheets) {
    const ws = {};
    let lastRow = 0, lastCol = 0;
    rows.forEach((row, r) => row.forEach((cell, c) => {
        if (cell === null) return;
        ws[XLSX.utils.encode_cell({r, c})] = cellOf(cell);
        lastRow = Math.max(lastRow, r);
        lastCol = Math.max(lastCol, c);
    }));
    ws["!ref"] = XLSX.utils.encode_range({s: {r: 0, c: 0}, e: {r: lastRow, c: lastCol}});
    XLSX.utils.book_append_sheet(wb, ws, name);
}
XLSX.writeFile(wb, out, {bookType});
