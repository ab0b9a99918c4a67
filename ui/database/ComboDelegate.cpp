/*
 * A grid delegate whose editor is a combo box filled by calling FItems each time a cell is edited.
 * setEditorData selects the entry matching the cell or puts the cell's text in the edit field.
 * setModelData writes the combo's text only when it differs. Picking an entry commits at once
 * through the activated connection made in createEditor.
 */
#include "ui/database/ComboDelegate.h"

#include <QComboBox>
#include <QCompleter>

namespace tavrio {

TComboDelegate::TComboDelegate(TItemsOf items, bool editable, QObject* parent)
    : QStyledItemDelegate(parent), FItems(std::move(items)), FEditable(editable) {}

QWidget* TComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    static_cast<void>(option);
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("CellCombo"));
    // The combo's accessible name is taken from the column's header.
    combo->setAccessibleName(index.model()->headerData(index.column(), Qt::Horizontal).toString());
    combo->setEditable(FEditable);
    combo->addItems(FItems(index));
    if (FEditable && combo->completer() != nullptr) {
        combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
        combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    }
    // A choice from the list is written at once, as a roll-up of the list would.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // commitData is a non-const signal but createEditor is const, hence the cast. The
        // connection's context is the delegate, so it ends when the delegate goes.
        emit const_cast<TComboDelegate*>(this)->commitData(combo);
    });
    return combo;
}

void TComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // MatchFixedString without MatchCaseSensitive matches regardless of case. A cell holding
    // "copy" therefore selects the entry "Copy", and the list's spelling is what gets written
    // back.
    const int position = combo->findText(text, Qt::MatchFixedString);
    if (position >= 0) {
        combo->setCurrentIndex(position);
    } else if (FEditable) {
        combo->setEditText(text);
    }
}

void TComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    const QString text = combo->currentText();
    // Nothing is written when the text is unchanged, so opening and closing the editor raises no
    // item change.
    if (model->data(index, Qt::EditRole).toString() != text) {
        model->setData(index, text, Qt::EditRole);
    }
}

}  // namespace tavrio
