#pragma once

#include <QLabel>
#include <QString>

namespace tavrio {

inline constexpr const char* kDefaultVersionMask = "Version %s.%s (Release %s Build %s)";

// The program's version as four parts: the build's project version and build number
// ("0.1.0.57").
QString ProgramVersionText();

// The mask filled with the four parts of a version text, in order: each of the first three
// parts is the text before the next "."; a part that is empty, or asked for when no "." is
// left, is "x"; what remains is the fourth part ("x" when empty). "%%" in the mask is "%".
// ("Version %s.%s (Release %s Build %s)", "2.4.1.107") -> "Version 2.4 (Release 1 Build 107)".
QString FormatVersionCaption(const QString& mask, const QString& versionText);

// A label that shows the program's version through a mask.
class TVersionLabel : public QLabel {
    Q_OBJECT

public:
    explicit TVersionLabel(QWidget* parent = nullptr);

    QString FileName() const { return FFileName; }
    // At run time the label always shows the running program's version, whatever file is named.
    void SetFileName(const QString& fileName);
    QString Mask() const { return FMask; }
    void SetMask(const QString& mask);

private:
    void Refresh();

    QString FFileName;
    QString FMask;
};

}  // namespace tavrio
