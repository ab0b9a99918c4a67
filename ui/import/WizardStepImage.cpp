/*
 * Draws the left-hand step list: four rich-text labels on a dark panel, the current one in bold,
 * each with a plain accessible name.
 */
#include "ui/import/WizardStepImage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavrio {

TWizardStepImage::TWizardStepImage(int current, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WizardStepImage"));
    const struct {
        const char* Caption;
        const char* Comment;
    } steps[] = {{"Open Excel", "Open an Excel file"},
                 {"Select Table", "Select a table"},
                 {"Preview", "Preview results"},
                 {"Import", "Import data"}};
    // `current` must be 1 to 4, since steps[current - 1] is read here.
    setAccessibleName(tr("Step %1 of 4: %2").arg(current).arg(tr(steps[current - 1].Caption)));
    // Background filling makes the panel paint with the palette's Window colour set below.
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x68));
    dark.setColor(QPalette::WindowText, Qt::white);
    setPalette(dark);
    setMinimumWidth(150);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 18, 14, 18);
    layout->setSpacing(14);
    for (int i = 0; i < 4; ++i) {
        const bool isCurrent = i + 1 == current;
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblStep%1").arg(i + 1));
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        // For current step 2 this gives "<b>2. Select Table</b><br>" followed by the small
        // comment; captions are escaped because the label reads them as HTML.
        label->setText(QStringLiteral("<div style='color:white'>%1%2. %3%4<br>"
                                      "<span style='font-size:small'>%5</span></div>")
                           .arg(isCurrent ? QStringLiteral("<b>") : QString())
                           .arg(i + 1)
                           .arg(tr(steps[i].Caption).toHtmlEscaped(),
                                isCurrent ? QStringLiteral("</b>") : QString(),
                                tr(steps[i].Comment).toHtmlEscaped()));
        label->setAccessibleName(tr(steps[i].Caption));
        layout->addWidget(label);
    }
    // The stretch keeps the steps at the top of a taller panel.
    layout->addStretch(1);
}

}  // namespace tavrio
