/*
 * Shows marks as rows of a table and turns what the user does there into calls on a
 * MarksTableInput. Data comes in through SetRows and SetSelection, which overwrite the cells and
 * the selection; label edits, selection changes and the Delete key go out through the input
 * pointer kept in the widget. Qt emits the same change signals for both directions, so the two
 * setters raise updating_ while they work and the signal handlers stay silent then. SetRows drops
 * the selection without reporting it, so a selection to be kept has to be set again afterwards.
 */
#include "platform/qt/QtMarksTableView.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

namespace korvane::qt {

namespace {

// The order is shared by the header labels, the text pointers in SetRows and the MarkRow built in
// Rows; a new column has to go into each at the same place. kColumns, being last, is the count.
enum Column { kNumber, kStart, kEnd, kLength, kLabel, kName, kColumns };

bool IsTimeColumn(int column) {
    return column == kStart || column == kEnd || column == kLength;
}

// A key that starts a label's text: printable but not a space (Space keeps playing), with no
// modifier but Shift (or AltGr's).
bool TypesText(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier | Qt::GroupSwitchModifier);
    // Shift+A leaves no modifier and gives "A", so it counts as text; with Ctrl+A the Ctrl bit
    // remains, so it stays a shortcut.
    const QString text = event.text();
    return modifiers == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint() &&
           !text.at(0).isSpace();
}

}  // namespace

class MarksTableWidget final : public QTableWidget {
  public:
    explicit MarksTableWidget(QWidget* parent) : QTableWidget(0, kColumns, parent) {}
    // Not owned, and null until SetInput is called, so each use checks it first.
    MarksTableInput* input = nullptr;

  protected:
    // A letter typed on the table starts editing the current row's label (or goes into the edit
    // that is open): the window's single-key shortcuts must not take it.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride &&
            TypesText(*static_cast<QKeyEvent*>(event)) && currentRow() >= 0) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press,
            // which then reaches keyPressEvent or the open editor, instead of firing a shortcut.
            event->accept();
            return true;
        }
        return QTableWidget::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Ignoring the keypad bit lets the keypad's Delete count too; Shift or Ctrl with Delete
        // goes on to the base class.
        if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            if (input != nullptr) {
                input->OnMarksDeleteKey();
            }
            return;
        }
        if (TypesText(*event) && currentRow() >= 0 && currentColumn() != kLabel) {
            // The base class opens the editor on the current cell, and only label cells are
            // editable, so the current cell moves there first. NoUpdate keeps a selection of
            // several rows as it is.
            selectionModel()->setCurrentIndex(model()->index(currentRow(), kLabel),
                                              QItemSelectionModel::NoUpdate);
        }
        QTableWidget::keyPressEvent(event);
    }
};

QtMarksTableView::QtMarksTableView(QWidget* parent)
    : table_(std::make_unique<MarksTableWidget>(parent)) {
    QTableWidget* table = table_.get();
    table->setObjectName("marks");
    table->setAccessibleName("Marks");
    table->setHorizontalHeaderLabels({"#", "Start", "End", "Length", "Label", "Name"});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    table->verticalHeader()->setVisible(false);
    // The last visible column takes the spare width: Label while Name is hidden, Name once it is
    // shown.
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(kNumber, QHeaderView::ResizeToContents);
    for (const int column : {kStart, kEnd, kLength}) {
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    table->setColumnHidden(kName, true);
    table->setTabKeyNavigation(false);  // Tab leaves the table, as in the rest of the window

    QObject::connect(table, &QTableWidget::itemChanged, table, [this](QTableWidgetItem* item) {
        if (updating_ || item->column() != kLabel || table_->input == nullptr) {
            return;
        }
        // The handler may call SetRows, which can delete items when rows go away, so the item is
        // not touched after this call.
        table_->input->OnMarkLabelEdited(item->row(), item->text().toStdString());
    });
    QObject::connect(table, &QTableWidget::itemSelectionChanged, table, [this] {
        if (!updating_ && table_->input != nullptr) {
            table_->input->OnMarkSelectionChanged(Selection());
        }
    });
}

// Defined here, where MarksTableWidget is complete, because the unique_ptr needs the full type to
// delete it.
QtMarksTableView::~QtMarksTableView() = default;

QTableWidget* QtMarksTableView::Widget() const {
    return table_.get();
}

void QtMarksTableView::SetInput(MarksTableInput* input) {
    table_->input = input;
}

// Rows are updated in place: this may run from inside the table's own signal of an edited item.
void QtMarksTableView::SetRows(const std::vector<MarkRow>& rows) {
    updating_ = true;
    QTableWidget* table = table_.get();
    table->clearSelection();
    // Remaining rows keep their items, while added rows start with null ones: going from 2 rows to
    // 3, only the six cells of row 2 are created below.
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const MarkRow& row = rows[static_cast<std::size_t>(r)];
        const std::string* texts[kColumns] = {&row.number, &row.start, &row.end,
                                              &row.length, &row.label, &row.name};
        const QString tip = QString::fromStdString(row.name);
        for (int c = 0; c < kColumns; ++c) {
            QTableWidgetItem* item = table->item(r, c);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
                if (c == kLabel) {
                    flags |= Qt::ItemIsEditable;
                }
                if (c == kNumber || IsTimeColumn(c)) {
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
                item->setFlags(flags);
                // The table takes ownership of the item.
                table->setItem(r, c, item);
            }
            const QString text = QString::fromStdString(*texts[c]);
            if (item->text() != text) {
                item->setText(text);
            }
            if (item->toolTip() != tip) {
                item->setToolTip(tip);
            }
        }
    }
    updating_ = false;
}

std::vector<MarkRow> QtMarksTableView::Rows() const {
    std::vector<MarkRow> rows;
    const QTableWidget* table = table_.get();
    for (int r = 0; r < table->rowCount(); ++r) {
        const auto text = [&](int c) {
            const QTableWidgetItem* item = table->item(r, c);
            return item != nullptr ? item->text().toStdString() : std::string();
        };
        rows.push_back(MarkRow{text(kNumber), text(kStart), text(kEnd), text(kLength), text(kLabel),
                               text(kName)});
    }
    return rows;
}

void QtMarksTableView::SetSelection(const std::vector<int>& rows) {
    updating_ = true;
    QTableWidget* table = table_.get();
    QItemSelection selection;
    for (const int r : rows) {
        // Rows outside the table are skipped: with 4 rows, {2, 0, 9} selects rows 2 and 0, and row
        // 2 becomes current. An empty list clears the selection.
        if (r >= 0 && r < table->rowCount()) {
            selection.select(table->model()->index(r, 0), table->model()->index(r, kColumns - 1));
        }
    }
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.empty() && rows.front() >= 0 && rows.front() < table->rowCount()) {
        table->selectionModel()->setCurrentIndex(table->model()->index(rows.front(), kLabel),
                                                 QItemSelectionModel::NoUpdate);
    }
    updating_ = false;
}

std::vector<int> QtMarksTableView::Selection() const {
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    // The model lists an index per selected cell, so a row turns up several times; unique removes
    // only neighbours, hence the sort. The result is ascending, whatever order the rows were
    // selected in.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void QtMarksTableView::SetNamesShown(bool shown) {
    // Hiding affects only the display: SetRows still fills the column and Rows still reads it.
    table_->setColumnHidden(kName, !shown);
}

bool QtMarksTableView::NamesShown() const {
    return !table_->isColumnHidden(kName);
}

}  // namespace korvane::qt
