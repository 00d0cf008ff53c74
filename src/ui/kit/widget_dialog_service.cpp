/*
 * Shows Qt's own file dialogs and message boxes without blocking. Each service call builds a
 * dialog on the heap, opens it and returns at once; the answer comes later, from the dialog's
 * finished signal. The callback is held in a shared pointer and cleared after its call, so it runs
 * at most once. The dialogs delete themselves on close, so the handlers read their results while
 * the signal is being delivered. The folder chooser decides for itself in accept() what counts as
 * a choice, and the service only passes on the stored paths.
 */
#include "ui/kit/widget_dialog_service.h"

#include "ui/kit/symbols.h"
#include "ui/kit/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace orvanta {

namespace {
// The narrowest a message box is, and what a title bar takes beside its title (icon, buttons).
constexpr int kMessageBoxMinimumWidth = 420;
constexpr int kTitleBarButtons = 160;
} // namespace

FolderChooserDialog::FolderChooserDialog(QWidget* parent, const FolderChoiceRequest& request)
    : QFileDialog(parent)
    , m_request(request)
{
    // The view lookups in this class need Qt's own widgets; a native panel has no child views to
    // find.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // A picked link keeps its own path instead of its target's. accept() holds to this by using
    // absoluteFilePath(), which does not follow links either.
    setOption(QFileDialog::DontResolveSymlinks, true);
    // A read-only dialog offers no way to create folders.
    setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    setWindowTitle(request.title.isEmpty() ? QStringLiteral("Choose Folder") : request.title);
    setAcceptMode(QFileDialog::AcceptOpen);
    if (request.canChooseFiles) {
        setFileMode(request.allowsMultiple ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    } else {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
    }
    if (!request.prompt.isEmpty())
        setLabelText(QFileDialog::Accept, request.prompt);
    const QString start = request.startFolder.isEmpty() ? QDir::homePath() : request.startFolder;
    setDirectory(start);
    // Qt has no file mode for several existing folders, so the views themselves are switched to
    // extended selection. This has to follow setFileMode(), which sets the selection mode of the
    // views again.
    if (request.allowsMultiple) {
        for (auto* view : findChildren<QAbstractItemView*>()) {
            if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
}

// Reads the highlighted entries straight from Qt's list view, found by its object name. The detail
// tree shares that view's selection model, so one lookup serves both display modes. The result is
// empty when nothing is highlighted, and accept() then falls back to the typed name.
QStringList FolderChooserDialog::selectedInView() const
{
    QStringList paths;
    for (auto* view : findChildren<QAbstractItemView*>(QStringLiteral("listView"))) {
        if (!view->selectionModel())
            continue;
        for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
            const QString path = index.data(QFileSystemModel::FilePathRole).toString();
            if (!path.isEmpty() && !paths.contains(path))
                paths.append(path);
        }
    }
    return paths;
}

// Replaces Qt's own acceptance rules, which would open a highlighted folder in file mode rather
// than return it. Candidates come from the view, then from the typed name, then from the folder on
// display; they are checked and stored, and the dialog closes only if one is left.
void FolderChooserDialog::accept()
{
    QStringList picked = selectedInView();
    if (picked.isEmpty()) {
        // A typed name, or nothing: the folder the dialog shows counts as the choice.
        for (const QString& file : selectedFiles())
            picked.append(file);
        if (picked.isEmpty() && !m_request.canChooseFiles)
            picked.append(directory().absolutePath());
    }
    QStringList chosen;
    // Relative names are resolved against the folder on display. Paths that do not exist are
    // dropped, and so are plain files unless files were asked for. Cleaning comes before the
    // duplicate test, so "/p/b" and "/p/a/../b" count as one choice.
    for (const QString& path : picked) {
        const QFileInfo info(QDir(directory()).absoluteFilePath(path));
        if (!info.exists())
            continue;
        if (info.isDir() || m_request.canChooseFiles) {
            const QString absolute = QDir::cleanPath(info.absoluteFilePath());
            if (!chosen.contains(absolute))
                chosen.append(absolute);
        }
    }
    if (!m_request.allowsMultiple && chosen.size() > 1)
        chosen = chosen.mid(0, 1);
    if (chosen.isEmpty())
        return; // keep the dialog open: nothing valid is chosen yet
    // Stored before the dialog is accepted, because accepting emits finished and the handler there
    // reads chosenPaths().
    m_chosen = chosen;
    // Calls QDialog directly, passing over QFileDialog::accept() and its own checks on the
    // selection.
    QDialog::accept();
}

SaveFileDialog::SaveFileDialog(QWidget* parent, const SaveFileRequest& request)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowTitle(request.title.isEmpty() ? QStringLiteral("Save") : request.title);
    if (!request.prompt.isEmpty())
        setLabelText(QFileDialog::Accept, request.prompt);
    setDirectory(request.startFolder.isEmpty() ? QDir::homePath() : request.startFolder);
    // The first filter is selected and supplies the default suffix; when the user picks another
    // filter, the suffix follows it.
    if (!request.nameFilters.isEmpty()) {
        setNameFilters(request.nameFilters);
        selectNameFilter(request.nameFilters.first());
        setDefaultSuffix(suffixOf(request.nameFilters.first()));
        connect(this, &QFileDialog::filterSelected, this,
                [this](const QString& filter) { setDefaultSuffix(suffixOf(filter)); });
    }
    // Comes after setDirectory(), so that a bare name is taken to lie in the start folder.
    if (!request.suggestedName.isEmpty())
        selectFile(request.suggestedName);
}

// Takes the letters and digits after the first "*.". In "JPEG Image (*.jpg *.jpeg)" the star is at
// 12, the scan runs from 14 to the space at 17, and the result is "jpg". A filter without "*.", or
// with "*.*", gives an empty string.
QString SaveFileDialog::suffixOf(const QString& nameFilter)
{
    const qsizetype star = nameFilter.indexOf(QStringLiteral("*."));
    if (star < 0)
        return {};
    qsizetype end = star + 2;
    while (end < nameFilter.size() && nameFilter[end].isLetterOrNumber())
        ++end;
    return nameFilter.mid(star + 2, end - star - 2);
}

WidgetDialogService::WidgetDialogService(QWidget* window)
    : m_window(window)
{
}

// The stored pointer turns null when its window is destroyed, and the active window then takes its
// place. The result can still be null if no window is active; callers then make the dialog
// application-modal.
QWidget* WidgetDialogService::parentWindow() const
{
    if (m_window)
        return m_window->window();
    return QApplication::activeWindow();
}

void WidgetDialogService::chooseFolders(const FolderChoiceRequest& request,
                                        std::function<void(QStringList)> done)
{
    auto* dialog = new FolderChooserDialog(parentWindow(), request);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // Shared so that the handler, whose captures are const, can still clear the function after the
    // call.
    auto callback = std::make_shared<std::function<void(QStringList)>>(std::move(done));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, callback](int result) {
        if (*callback)
            (*callback)(result == QDialog::Accepted ? dialog->chosenPaths() : QStringList());
        *callback = nullptr; // exactly once
    });
    dialog->open();
}

void WidgetDialogService::chooseSaveFile(const SaveFileRequest& request,
                                         std::function<void(QString)> done)
{
    auto* dialog = new SaveFileDialog(parentWindow(), request);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    auto callback = std::make_shared<std::function<void(QString)>>(std::move(done));
    // An empty string tells the caller that the user cancelled. Qt itself asks before an existing
    // file is accepted for overwriting.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, callback](int result) {
        QString chosen;
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = QDir::cleanPath(QFileInfo(dialog->selectedFiles().first()).absoluteFilePath());
        if (*callback)
            (*callback)(chosen);
        *callback = nullptr;
    });
    dialog->open();
}

void WidgetDialogService::ask(const QuestionRequest& request, std::function<void(int)> done)
{
    auto* box = new QMessageBox(parentWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    box->setWindowTitle(request.title);
    box->setTextFormat(Qt::PlainText);
    box->setText(request.title);
    box->setInformativeText(request.text);
    // Messages may quote file names; they are never read as markup.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    // These labels are found by Qt's internal object names. If a name is not found, only the bold
    // title is lost.
    if (auto* titleLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = titleLabel->font();
        bold.setWeight(QFont::Bold);
        titleLabel->setFont(bold);
    }
    if (!request.details.isEmpty())
        box->setDetailedText(request.details);
    if (request.destructive) {
        const qreal dpr = box->devicePixelRatioF();
        box->setIconPixmap(
            Symbols::pixmap(u"exclamationmark.triangle.fill", 40, Theme::systemYellow(), dpr));
    }

    // Kept in the order of the request, because the position in this list is the answer. Qt
    // arranges the buttons on screen by role, so their visible order can differ.
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < request.buttons.size(); ++i) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        // Cancel is tested first so that it keeps the reject role in a destructive question too.
        // With two buttons and cancelButton 0, a destructive question gets reject and destructive,
        // and button 0 becomes the default.
        if (i == request.cancelButton)
            role = QMessageBox::RejectRole;
        else if (request.destructive)
            role = QMessageBox::DestructiveRole;
        buttons.append(box->addButton(request.buttons.at(i), role));
    }
    // A destructive question defaults to its cancel button.
    const int defaultIndex = request.destructive && request.cancelButton >= 0
                                 ? request.cancelButton
                                 : request.defaultButton;
    if (defaultIndex >= 0 && defaultIndex < buttons.size())
        box->setDefaultButton(qobject_cast<QPushButton*>(buttons.at(defaultIndex)));
    // Escape and the title bar's close button then count as a click on cancel.
    if (request.cancelButton >= 0 && request.cancelButton < buttons.size())
        box->setEscapeButton(buttons.at(request.cancelButton));

    // Qt makes a message box as narrow as its bold first line, which leaves the window
    // manager's title bar, beside its buttons, too short for the title ("Verific…plete"), and
    // wraps the message into a tall column. A floor that holds the title with room to spare,
    // never wider than the window it belongs to.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        QFont titleFont = box->font();
        titleFont.setWeight(QFont::Bold);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(request.title);
        // A bold title 300 wide asks for 300 * 5 / 4 + 160 = 535. In a parent window 600 wide this
        // is cut to 520; in one 480 wide the minimum of 420 holds.
        int floor = std::max(kMessageBoxMinimumWidth, titleWidth * 5 / 4 + kTitleBarButtons);
        if (const QWidget* window = box->parentWidget())
            floor = std::min(floor, std::max(kMessageBoxMinimumWidth, window->width() - 80));
        // An empty item across all columns of a new last row. QMessageBox works out its own size
        // from its layout, so the floor has to be part of the grid.
        grid->addItem(new QSpacerItem(floor, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }

    auto callback = std::make_shared<std::function<void(int)>>(std::move(done));
    // Copied because the request is only a reference and may be gone when the answer arrives.
    const int cancelIndex = request.cancelButton;
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, callback, cancelIndex](int) {
        // If no listed button was clicked, the index is -1 and the cancel index is reported
        // instead.
        const int index = static_cast<int>(buttons.indexOf(box->clickedButton()));
        if (*callback)
            (*callback)(index >= 0 ? index : cancelIndex);
        *callback = nullptr;
    });
    box->open();
}

} // namespace orvanta
