/*
 * Builds the version caption that TVersionLabel shows. The compiled-in version text is split into
 * four parts, which are substituted into the label's mask, and the label rebuilds its text and
 * accessible name whenever the mask changes.
 */
#include "ui/shell/VersionLabel.h"

#include <QCoreApplication>

namespace tavrio {

QString ProgramVersionText() {
    // Adjacent literals are joined at compile time, so both build macros must expand to string
    // literals.
    return QStringLiteral(TAVRIO_VERSION "." TAVRIO_BUILD_NUMBER);
}

QString FormatVersionCaption(const QString& mask, const QString& versionText) {
    // Example: "1.2" gives "1", then "x" twice because no dot is left, and "2" as the fourth part.
    QString rest = versionText;
    QStringList parts;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            parts.append(QStringLiteral("x"));
            continue;
        }
        const QString part = rest.left(dot);
        rest.remove(0, dot + 1);
        parts.append(part.isEmpty() ? QStringLiteral("x") : part);
    }
    parts.append(rest.isEmpty() ? QStringLiteral("x") : rest);

    QString caption;
    int next = 0;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask[i] == QLatin1Char('%') && i + 1 < mask.size()) {
            if (mask[i + 1] == QLatin1Char('s')) {
                // A fifth or later "%s" adds nothing. A "%" followed by any other character, or
                // ending the mask, falls through and is copied as is.
                caption += next < parts.size() ? parts[next] : QString();
                ++next;
                ++i;
                continue;
            }
            if (mask[i + 1] == QLatin1Char('%')) {
                caption += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        caption += mask[i];
    }
    return caption;
}

TVersionLabel::TVersionLabel(QWidget* parent)
    : QLabel(parent), FMask(QString::fromLatin1(kDefaultVersionMask)) {
    Refresh();
}

void TVersionLabel::SetFileName(const QString& fileName) {
    if (fileName.compare(FFileName, Qt::CaseInsensitive) == 0 && !FFileName.isEmpty()) {
        return;
    }
    FFileName = QCoreApplication::applicationFilePath();
    Refresh();
}

void TVersionLabel::SetMask(const QString& mask) {
    if (mask == FMask) {
        return;
    }
    FMask = mask;
    Refresh();
}

void TVersionLabel::Refresh() {
    // The accessible name is copied from the text, so both always carry the same caption.
    setText(FormatVersionCaption(FMask, ProgramVersionText()));
    setAccessibleName(text());
}

}  // namespace tavrio
