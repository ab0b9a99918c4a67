#pragma once

#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

namespace tavrio {

// Drop-down cells of a grid: the cell's editor is a combo box whose entries come from a
// function asked each time the cell is edited (so the list can depend on the row). The chosen
// text is written into the cell when the editor closes, which the grid reports as an item
// change: the grids' "roll-up" handling hangs on that.
class TComboDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using TItemsOf = std::function<QStringList(const QModelIndex& index)>;

    // `editable`: the user may also type a text that is not in the list.
    TComboDelegate(TItemsOf items, bool editable, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    TItemsOf FItems;
    bool FEditable;
};

}  // namespace tavrio
