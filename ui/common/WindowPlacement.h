#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

class QSplitter;
class QWidget;

namespace tavrio {

// Makes a top-level window fit the available area of the screen it is on (the primary screen
// when it has none yet): no larger than that area, and inside it, whatever the scale factor.
void FitIntoScreen(QWidget& window);

// A window's size and position as the user left it, in the user's settings under
// "Windows/<key>". RestorePlacement gives the window the kept geometry, or `defaultSize`
// centred on the screen when none is kept (or the kept one cannot be read), and then fits it
// into the screen. SavePlacement keeps the window's present geometry.
void RestorePlacement(QWidget& window, const QString& key, QSize defaultSize);
void SavePlacement(const QWidget& window, const QString& key);

// A splitter's sizes, kept the same way; a kept state that does not fit the splitter changes
// nothing.
void RestoreSplitter(QSplitter& splitter, const QString& key);
void SaveSplitter(const QSplitter& splitter, const QString& key);

}  // namespace tavrio
