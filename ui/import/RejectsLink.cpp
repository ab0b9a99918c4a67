#include "ui/import/RejectsLink.h"

#include <QFileInfo>

#include "engine/DataLoader.h"
#include "ui/common/QtText.h"

namespace tavrio {

TRejectsLink::TRejectsLink(QWidget* parent) : THyperLink(parent) {
    setObjectName(QStringLiteral("lblRejects"));
    setAccessibleName(tr("Rejected rows"));
    setVisible(false);
}

void TRejectsLink::ShowRejects(const TDataLoader& loader, bool check) {
    const QString file = ToQString(loader.GetRejectsFile());
    if (file.isEmpty()) {
        setVisible(false);
        return;
    }
    const std::int32_t rows = loader.GetRejectedRows();
    const QString name = QFileInfo(file).fileName();
    QString text;
    if (check) {
        text = rows == 1 ? tr("1 row would fail: open %1").arg(name)
                         : tr("%1 rows would fail: open %2").arg(rows).arg(name);
    } else {
        text = rows == 1 ? tr("1 row failed: open %1").arg(name)
                         : tr("%1 rows failed: open %2").arg(rows).arg(name);
    }
    setText(text);
    setAccessibleName(text);
    SetURL(file);
    setVisible(true);
}

}  // namespace tavrio
