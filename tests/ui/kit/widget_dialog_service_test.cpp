/*
 * Opens the real message box and folder chooser of WidgetDialogService and operates them as a user
 * would. Requests return at once and answer later through a callback, so each test issues a
 * request, finds the visible dialog with openDialog, acts on it, processes events and then looks
 * at what the callback stored. Result variables start with values that no answer can produce,
 * which tells a missing callback from a wrong one.
 */
#include "support/widget_events.h"
#include "ui/kit/widget_dialog_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace orvanta {
namespace {

// A dialog with a parent is still a top-level widget, so it is found here. The visibility test
// skips dialogs that were closed but not yet destroyed; null means that none of type T is open.
template <class T>
T* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(WidgetDialogService, AsksWindowModallyAndReportsTheButtonIndex)
{
    QWidget window;
    window.show();
    WidgetDialogService service(&window);
    // The numbers are default button 1 and cancel button 0, followed by the destructive flag.
    // Asking for Remove as the default is deliberate: the flag must override it.
    QuestionRequest request{QStringLiteral("Remove?"),
                            QStringLiteral("<b>IMG_1.JPG</b> will go."),
                            {QStringLiteral("Cancel"), QStringLiteral("Remove")},
                            1,
                            0,
                            true};

    for (int clicked : {0, 1}) {
        int answer = -2, calls = 0;
        service.ask(request, [&](int index) {
            answer = index;
            ++calls;
        });
        auto* box = openDialog<QMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(box->text(), "Remove?");
        // This is the object name Qt gives the label of the informative text. The request contains
        // a b tag, and plain text format makes it appear literally, so markup in a file name
        // cannot change the question.
        auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(informative, nullptr);
        EXPECT_EQ(informative->textFormat(), Qt::PlainText);
        ASSERT_EQ(box->buttons().size(), 2);
        EXPECT_EQ(box->defaultButton()->text(), "Cancel")
            << "a destructive question defaults to Cancel";
        EXPECT_EQ(answer, -2) << "the answer waits for the user";
        QPushButton* button = nullptr;
        // Looks the button up by its text because a message box may arrange buttons by role and
        // platform, not in the order of the request.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == request.buttons[clicked])
                button = qobject_cast<QPushButton*>(b);
        ASSERT_NE(button, nullptr);
        button->click();
        QApplication::processEvents();
        EXPECT_EQ(answer, clicked);
        EXPECT_EQ(calls, 1);
    }

    // Escape answers with the cancel button.
    int answer = -2;
    service.ask(request, [&](int index) { answer = index; });
    auto* box = openDialog<QMessageBox>();
    ASSERT_NE(box, nullptr);
    // Escape must map to index 0 even though the request names 1 as its default.
    test::pressKey(box, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(answer, 0);
}

TEST(WidgetDialogService, ChoosesSeveralFoldersInTheNonNativeDialog)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath("a");
    QDir(root.path()).mkpath("b");

    QWidget window;
    window.show();
    WidgetDialogService service(&window);
    FolderChoiceRequest request;
    request.title = "Add Folders";
    request.prompt = "Add";
    request.startFolder = root.path();

    QStringList chosen{"untouched"};
    service.chooseFolders(request, [&](QStringList paths) { chosen = paths; });
    auto* dialog = openDialog<FolderChooserDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // listView is a child of Qt's own file dialog. A native dialog has no such widget, so this
    // lookup depends on the option checked above.
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    dialog->selectFile(root.path() + "/a");
    dialog->selectFile(root.path() + "/b");
    // Select both entries in the view as a user would with Ctrl-click.
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount(list->rootIndex()) == 2; }));
    // The file model fills in the background, hence the wait for both rows. Starting from an empty
    // selection, the Select flag adds row 1 to row 0 instead of replacing it.
    list->selectionModel()->clearSelection();
    for (int row = 0; row < 2; ++row)
        list->selectionModel()->select(list->model()->index(row, 0, list->rootIndex()),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialog->accept();
    QApplication::processEvents();
    // The order of the returned paths is not part of the contract, so they are sorted before the
    // comparison.
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{QDir::cleanPath(root.path() + "/a"),
                                   QDir::cleanPath(root.path() + "/b")}));

    // Cancelling reports an empty list.
    service.chooseFolders(request, [&](QStringList paths) { chosen = paths; });
    // accept() hid the first dialog, so the lookup can only return the new one. At this point
    // chosen still holds two paths, so an empty list below proves that the callback ran.
    dialog = openDialog<FolderChooserDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    QApplication::processEvents();
    EXPECT_TRUE(chosen.isEmpty());
}

} // namespace
} // namespace orvanta
