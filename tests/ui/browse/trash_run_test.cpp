#include "ui/browse/trash_run.h"

#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/file_tree.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/kit/trash_confirmation_alert.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QQueue>

#include <utility>

namespace orvanta {
namespace {

// Answers each question with the next answer queued, or leaves it open until reply(); keeps what
// was asked.
class QueuedAnswers final : public DialogService {
public:
    // Installs itself as the service that dialogs go through and takes itself out again on
    // destruction, so it has to live as long as anything in the test may ask a question.
    QueuedAnswers() { DialogService::setInstance(this); }
    ~QueuedAnswers() override { DialogService::setInstance(nullptr); }
    void chooseFolders(const FolderChoiceRequest&, std::function<void(QStringList)> done) override
    {
        done({});
    }
    void ask(const QuestionRequest& request, std::function<void(int)> done) override
    {
        asked.append(request);
        // With no answer queued the callback is kept and ask() returns, leaving the question open.
        // With one queued, the callback runs inside ask() itself.
        if (answers.isEmpty()) {
            m_open = std::move(done);
            return;
        }
        // The answer is a button's text turned into its index; a text that is not among the
        // buttons gives -1.
        done(static_cast<int>(request.buttons.indexOf(answers.dequeue())));
    }
    bool isOpen() const { return m_open != nullptr; }
    // Answers the open question by its button's text.
    void reply(const QString& button)
    {
        // The callback is taken out before it runs, because it may ask the next question and store
        // a new callback here. Clearing it afterwards would lose that one.
        auto done = std::exchange(m_open, nullptr);
        ASSERT_TRUE(done);
        done(static_cast<int>(asked.last().buttons.indexOf(button)));
    }
    QQueue<QString> answers; // button texts
    QList<QuestionRequest> asked;

private:
    std::function<void(int)> m_open;
};

// Marked from the start, with the file name taken from the path, since the dialogs name photos by
// it.
PhotoItem roadPhoto(const QString& id, const QString& path)
{
    PhotoItem item = test::filePhoto(id, path);
    item.fileName = QFileInfo(path).fileName();
    item.isMarked = true;
    return item;
}

TrashRefusal refusalOf(const QString& path, TrashFailure::Reason reason)
{
    // The system's own text is set for each refusal, but the report shows it only for the reason
    // "other"; the known reasons have their own wording.
    return {QFileInfo(path).fileName(), path, TrashFailure(QStringLiteral("system text"), reason)};
}

TEST(TrashRun, TheReportNamesEachFileWithWhyAndOffersWhatCanHelp)
{
    TrashRefusals refusals = {refusalOf("/p/a.jpg", TrashFailure::Reason::changed),
                              refusalOf("/p/b.jpg", TrashFailure::Reason::noPermission),
                              refusalOf("/q/c.jpg", TrashFailure::Reason::noTrash),
                              refusalOf("/q/d.jpg", TrashFailure::Reason::other)};
    // The first sentence comes from the caller; the report does not count the refusals for it.
    QuestionRequest report =
        trash_run::refusalReport("4 files could not be moved to Trash.", refusals);
    EXPECT_EQ(report.title, "Some Items Could Not Be Deleted");
    EXPECT_EQ(report.text, "4 files could not be moved to Trash.\n\n"
                           "a.jpg \u2014 changed since it was compared\n"
                           "b.jpg \u2014 no permission\n"
                           "c.jpg \u2014 on a volume without a Trash\n"
                           "d.jpg \u2014 system text");
    EXPECT_TRUE(report.details.startsWith("/p/a.jpg \u2014 changed since it was compared\n"));
    EXPECT_EQ(report.buttons, (QStringList{"OK", "Check Again"}));
    // OK is both the default and the cancel button, so neither Return nor Escape starts another
    // run.
    EXPECT_EQ(report.defaultButton, 0);
    EXPECT_EQ(report.cancelButton, 0);

    // A long list names eight, details all; a file that is gone offers to take it off the list.
    for (int i = 0; i < 8; ++i)
        refusals.append(
            refusalOf(QStringLiteral("/r/%1.jpg").arg(i), TrashFailure::Reason::noLongerExists));
    report = trash_run::refusalReport("12 files could not be moved to Trash.", refusals);
    // The eight named are a.jpg to d.jpg and then 0.jpg to 3.jpg, which leaves 12 - 8 = 4 for the
    // last line.
    EXPECT_TRUE(report.text.endsWith("\n3.jpg \u2014 no longer exists\nand 4 more"))
        << report.text.toStdString();
    // Twelve lines have eleven breaks between them, with none at the end.
    EXPECT_EQ(report.details.count(u'\n'), 11);
    EXPECT_EQ(report.buttons, (QStringList{"OK", "Check Again", "Remove Missing from List"}));
    EXPECT_EQ(trash_run::answerOf(report, 0), trash_run::ReportAnswer::ok);
    EXPECT_EQ(trash_run::answerOf(report, 1), trash_run::ReportAnswer::checkAgain);
    EXPECT_EQ(trash_run::answerOf(report, 2), trash_run::ReportAnswer::removeMissing);
    // An index of -1, a dialog closed without a choice, counts as OK.
    EXPECT_EQ(trash_run::answerOf(report, -1), trash_run::ReportAnswer::ok);
}

TEST(TrashRun, WarnsOfAGroupItWouldEmptyThenReportsAndChecksAgain)
{
    QueuedAnswers dialogs;
    test::FileTree tree;
    auto trash = std::make_shared<test::FakeTrash>();
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    state.setTrashService(trash);
    const PhotoItem a = roadPhoto("a", tree.file("Camera/IMG_1.JPG", "same"));
    const PhotoItem b = roadPhoto("b", tree.file("Backup/IMG_1.JPG", "same"));
    const PhotoItem c = roadPhoto("c", tree.file("Camera/IMG_2.JPG", "other"));
    PhotoItem d = roadPhoto("d", tree.file("Camera/IMG_3.JPG", "kept"));
    // The unmarked photo keeps the group "similar" from being emptied, so the warning speaks of
    // one group only.
    d.isMarked = false;
    state.addPhotos({a, b, c, d});
    PhotoGroup copies = test::groupOf("copies", {a, b});
    copies.comparisonMode = ComparisonMode::duplicateFiles;
    state.setGroups({copies, test::groupOf("similar", {b, c, d})});
    // Sets up the three outcomes of one run: "a" can be moved, "b" is refused by the fake Trash,
    // and the file of "c" is already gone from the disk.
    trash->denied = {b.fileURL->toLocalFile()};
    ASSERT_TRUE(QFile::remove(c.fileURL->toLocalFile()));

    // Cancel, the default, moves nothing.
    TrashConfirmationAlert alert;
    trash_run::confirm(alert, state, {"a", "b", "c"});
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_TRUE(
        dialogs.asked[0].text.contains("every photo of 1 group, keeping none of it:\n"
                                       "\u2022 Group 1 (exact copies): IMG_1.JPG, IMG_1.JPG"))
        << dialogs.asked[0].text.toStdString();
    dialogs.reply("Cancel");
    EXPECT_TRUE(trash->asked.isEmpty());

    // Moved: one goes, one is refused for want of permission, one is gone. The report names them
    // and, asked to, checks again once the permission is there.
    dialogs.answers.enqueue("Move to Trash");
    trash_run::confirm(alert, state, {"a", "b", "c"});
    ASSERT_TRUE(test::waitUntil([&] { return dialogs.isOpen() && !state.isTrashing(); }));
    // The cancelled confirmation, the second confirmation and the report.
    ASSERT_EQ(dialogs.asked.size(), 3);
    const QuestionRequest report = dialogs.asked[2];
    EXPECT_TRUE(report.text.contains("IMG_1.JPG \u2014 no permission"))
        << report.text.toStdString();
    EXPECT_TRUE(report.text.contains("IMG_2.JPG \u2014 no longer exists"));
    EXPECT_EQ(report.buttons.last(), "Remove Missing from List");
    EXPECT_EQ(state.photoWithID("a"), nullptr);
    // "copies" held a and b and is down to b. "similar" still has b, c and d, since a refused or
    // missing photo stays in the list.
    ASSERT_EQ(state.groups().size(), 1) << "the group left with one photo went";
    EXPECT_EQ(state.groups()[0].id, "similar");
    EXPECT_EQ(state.missingPhotoIDs(), QSet<QString>{"c"});

    // "Check Again" moves "b" now that the Trash takes it; "c" is still gone, and this time the
    // report is answered by taking it off the list.
    trash->denied.clear();
    dialogs.reply("Check Again");
    ASSERT_TRUE(test::waitUntil([&] { return dialogs.isOpen() && !state.isTrashing(); }));
    // One more than before: checking again goes straight to the next report without a new
    // confirmation.
    ASSERT_EQ(dialogs.asked.size(), 4);
    EXPECT_EQ(state.photoWithID("b"), nullptr);
    EXPECT_TRUE(dialogs.asked[3].text.contains("IMG_2.JPG \u2014 no longer exists"));
    dialogs.reply("Remove Missing from List");
    ASSERT_TRUE(test::waitUntil([&] { return state.photos().size() == 1; }));
    EXPECT_EQ(state.photos()[0].id, "d");
    // Refused in the first run and moved in the second; the cancelled confirmation did not reach
    // the Trash.
    EXPECT_EQ(trash->asked.count(b.fileURL->toLocalFile()), 2);
}

} // namespace
} // namespace orvanta
