#!/bin/sh
# Writes the real-writer fixtures: small workbooks with the same cells, each written by another
# spreadsheet program or library, into tests/data/xls/real and tests/data/xlsx/real. The
# expected dumps beside them (*.expected.csv) are written by hand and left alone here.
#
# Safe to run again: every run writes the same set of files. It installs nothing; it needs
#   apt-get install -y --no-install-recommends gnumeric libreoffice-calc-nogui \
#       python3-xlwt python3-openpyxl python3-xlsxwriter nodejs npm
#   npm install --prefix /tmp/tavrio-sheetjs xlsx@0.18.5      # (or set SHEETJS_DIR)
# A writer that is missing is reported and its files are left as they are; the exit status is
# then 1.
#
# The cells are in real_writers/content.py. Writers and what each writes:
#   gnumeric (ssconvert)   .xls BIFF5/7 (code page 1252, and 1251 for the Cyrillic book; and the
#                          long texts of real_writers/write_long_text.py), BIFF8; .xlsx
#   LibreOffice            .xls BIFF8, .xlsx (this version exports no BIFF5: its "MS Excel 95"
#                          filter only imports)
#   python3-xlwt           .xls BIFF8 (it always stores CODEPAGE 1200, whatever its encoding)
#   npm xlsx               .xls BIFF2, BIFF3, BIFF4, BIFF5, BIFF8; .xlsx
#   python3-openpyxl       .xlsx (also the source that gnumeric and LibreOffice convert)
#   python3-xlsxwriter     .xlsx (also one in the 1904 date system)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
writers="$here/real_writers"
xls_out="$here/xls/real"
xlsx_out="$here/xlsx/real"
python=/usr/bin/python3
sheetjs_dir=${SHEETJS_DIR:-/tmp/tavrio-sheetjs}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$xls_out" "$xlsx_out"
missing=""

have() { command -v "$1" >/dev/null 2>&1; }
have_module() { "$python" -c "import $1" >/dev/null 2>&1; }
note_missing() {
    echo "make_real_fixtures: $1 is missing; its fixtures were not written" >&2
    missing="$missing $1"
}

# Sources for the converters: the three variants written by openpyxl.
if have_module openpyxl; then
    for variant in unicode western cyrillic; do
        "$python" "$writers/write_openpyxl.py" "$work/src-$variant.xlsx" "$variant"
    done
    cp "$work/src-unicode.xlsx" "$xlsx_out/openpyxl.xlsx"
else
    note_missing python3-openpyxl
fi

if have ssconvert && [ -f "$work/src-unicode.xlsx" ]; then
    # gnumeric picks the code page of 8-bit files from WINDOWS_LANGUAGE.
    gnumeric() { # language source target export-type
        WINDOWS_LANGUAGE=$1 LC_ALL=C ssconvert --export-type="Gnumeric_Excel:$4" "$2" "$3" \
            >/dev/null 2>&1
    }
    gnumeric en "$work/src-western.xlsx" "$xls_out/gnumeric-biff7.xls" excel_biff7
    gnumeric ru "$work/src-cyrillic.xlsx" "$xls_out/gnumeric-biff7-cp1251.xls" excel_biff7
    gnumeric en "$work/src-unicode.xlsx" "$xls_out/gnumeric-biff8.xls" excel_biff8
    # Texts longer than one BIFF5/7 record: LABEL records carried on in CONTINUE records.
    "$python" "$writers/write_long_text.py" "$work/src-long.xlsx"
    gnumeric en "$work/src-long.xlsx" "$xls_out/gnumeric-biff7-long-text.xls" excel_biff7
    gnumeric en "$work/src-unicode.xlsx" "$xlsx_out/gnumeric.xlsx" xlsx2
else
    note_missing gnumeric
fi

if have soffice && [ -f "$work/src-unicode.xlsx" ]; then
    libreoffice() { # source filter extension target
        mkdir -p "$work/lo-out"
        soffice "-env:UserInstallation=file://$work/lo-profile" --headless \
            --convert-to "$3:$2" --outdir "$work/lo-out" "$1" >/dev/null 2>&1
        mv "$work/lo-out/$(basename "${1%.*}").$3" "$4"
    }
    cp "$work/src-unicode.xlsx" "$work/libreoffice.xlsx"
    libreoffice "$work/libreoffice.xlsx" "MS Excel 97" xls "$xls_out/libreoffice-biff8.xls"
    cp "$work/src-unicode.xlsx" "$work/lo-src.xlsx"
    libreoffice "$work/lo-src.xlsx" "Calc MS Excel 2007 XML" xlsx "$xlsx_out/libreoffice.xlsx"
else
    note_missing libreoffice-calc-nogui
fi

if have_module xlwt; then
    "$python" "$writers/write_xlwt.py" "$xls_out/xlwt-biff8.xls" unicode
else
    note_missing python3-xlwt
fi

if have_module xlsxwriter; then
    "$python" "$writers/write_xlsxwriter.py" "$xlsx_out/xlsxwriter.xlsx" unicode
    "$python" "$writers/write_xlsxwriter.py" "$xlsx_out/xlsxwriter-1904.xlsx" unicode 1904
else
    note_missing python3-xlsxwriter
fi

if have node && [ -d "$sheetjs_dir/node_modules/xlsx" ]; then
    sheetjs() { # variant target book-type
        "$python" "$writers/content.py" "$1" >"$work/$1.json"
        NODE_PATH="$sheetjs_dir/node_modules" node "$writers/write_sheetjs.js" "$work/$1.json" \
            "$2" "$3"
    }
    for biff in biff2 biff3 biff4 biff5; do
        sheetjs western "$xls_out/sheetjs-$biff.xls" "$biff"
    done
    sheetjs unicode "$xls_out/sheetjs-biff8.xls" biff8
    sheetjs unicode "$xlsx_out/sheetjs.xlsx" xlsx
else
    note_missing "npm-xlsx(in $sheetjs_dir)"
fi

if [ -n "$missing" ]; then
    echo "make_real_fixtures: missing:$missing" >&2
    exit 1
fi
echo "make_real_fixtures: wrote $(ls "$xls_out"/*.xls | wc -l) .xls and $(ls "$xlsx_out"/*.xlsx | wc -l) .xlsx files"
