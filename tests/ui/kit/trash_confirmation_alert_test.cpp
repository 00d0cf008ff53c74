/*
 * Checks the wording of the question asked before photos go to the Trash, and the alert that asks
 * it. The text is built by static functions from a photo count, a byte count, and the numbers of
 * photos from the library and from folders, with an optional list of groups that would lose every
 * photo. request() wraps that text with its buttons and defaults. The last test runs the whole
 * path with scripted answers: present, ask, close, and confirm only when the move was chosen.
 */
#include "ui/kit/trash_confirmation_alert.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(TrashConfirmationAlert, MessageTexts)
{
    // Sizes use decimal units, so 2'500'000 bytes read as 2.5 MB and 12'345'678 as 12.3 MB. The
    // closing sentence depends on the last two arguments: folder photos only here, library photos
    // only in the next case.
    EXPECT_EQ(TrashConfirmationAlert::message(1, 2'500'000, 0, 1),
              "Are you sure you want to move 1 photo to the Trash?\n\n"
              "This will free approximately 2.5 MB.\n\n"
              "Files will be moved to the system Trash.");
    EXPECT_EQ(TrashConfirmationAlert::message(3, 12'345'678, 3, 0),
              "Are you sure you want to move 3 photos to the Trash?\n\n"
              "This will free approximately 12.3 MB.\n\n"
              "Photos will be moved to the Trash.");
    // With both sources present the closing sentence becomes one line per source, and zero bytes
    // still print as 0 KB.
    EXPECT_EQ(TrashConfirmationAlert::message(5, 0, 3, 2),
              "Are you sure you want to move 5 photos to the Trash?\n\n"
              "This will free approximately 0 KB.\n\n"
              "3 from Photos Library (moved to Trash)\n"
              "2 from folders (moved to Trash)");
    // Nothing of either kind counted: the file sentence.
    EXPECT_TRUE(TrashConfirmationAlert::message(0, 0, 0, 0)
                    .endsWith("Files will be moved to the system Trash."));
    EXPECT_TRUE(TrashConfirmationAlert::message(0, 0, 0, 0)
                    .startsWith("Are you sure you want to move 0 photos"));

    const QuestionRequest request = TrashConfirmationAlert::request(1, 1, 0, 1);
    EXPECT_EQ(request.title, "Move to Trash");
    EXPECT_EQ(request.buttons, (QStringList{"Cancel", "Move to Trash"}));
    EXPECT_EQ(request.cancelButton, 0);
    // Cancel is both the default and the cancel button, so pressing Enter without reading does not
    // move anything.
    EXPECT_EQ(request.defaultButton, 0);
    EXPECT_TRUE(request.destructive);
}

TEST(TrashConfirmationAlert, NamesTheGroupsTheMoveWouldLeaveWithoutAPhoto)
{
    // The second field is a zero-based position, so 2 is shown to the user as Group 3.
    const QList<EmptiedGroup> one = {
        {"g", 2, ComparisonMode::duplicateFiles, {"IMG_1021.JPG", "IMG_1021 (1).JPG"}}};
    EXPECT_EQ(TrashConfirmationAlert::message(2, 2'000'000, 0, 2, one),
              "Are you sure you want to move 2 photos to the Trash?\n\n"
              "This will free approximately 2 MB.\n\n"
              "Files will be moved to the system Trash.\n\n"
              "Warning: this moves every photo of 1 group, keeping none of it:\n"
              "\u2022 Group 3 (exact copies): IMG_1021.JPG, IMG_1021 (1).JPG");

    // Long lists are cut: four names a group, five groups a question.
    QList<EmptiedGroup> many;
    for (int i = 0; i < 7; ++i)
        many.append({QString::number(i),
                     i,
                     ComparisonMode::seriesOfShots,
                     {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"}});
    // Position -1 stands for a group without a number. Being eighth, it falls among the groups cut
    // from this list, so its Smart Cleanup label is checked separately below.
    many.append({"cleanup", -1, ComparisonMode::similarPhotos, {"x.jpg", "y.jpg"}});
    const QString warning = TrashConfirmationAlert::emptiedGroupsWarning(many);
    EXPECT_TRUE(warning.startsWith("Warning: this moves every photo of 8 groups, keeping none of "
                                   "them:\n\u2022 Group 1 (series of shots): a.jpg, b.jpg, "
                                   "c.jpg, d.jpg and 2 more\n"))
        << warning.toStdString();
    EXPECT_TRUE(warning.endsWith("\n\u2022 and 3 more groups")) << warning.toStdString();
    // Seven lines have six breaks between them: the heading, five groups, and the line for the
    // remaining 8 - 5 = 3. Within a group, six names show as four and 2 more.
    EXPECT_EQ(warning.count(u'\n'), 6);
    EXPECT_TRUE(TrashConfirmationAlert::emptiedGroupsWarning({}).isEmpty());
    EXPECT_TRUE(TrashConfirmationAlert::emptiedGroupsWarning(
                    {{"c", -1, ComparisonMode::similarPhotos, {"x.jpg", "y.jpg"}}})
                    .endsWith("\u2022 Smart Cleanup group (similar photos): x.jpg, y.jpg"));

    // Cancel stays the default of the question that warns.
    const QuestionRequest request = TrashConfirmationAlert::request(2, 1, 0, 2, one);
    EXPECT_TRUE(request.text.contains("Group 3 (exact copies)"));
    EXPECT_EQ(request.buttons[request.defaultButton], "Cancel");
    EXPECT_EQ(request.cancelButton, request.defaultButton);
}

TEST(TrashConfirmationAlert, ConfirmsOnlyThroughMoveToTrashAndClosesItself)
{
    // Index 1 is Move to Trash and 0 is Cancel; -1 matches neither button and must count as a
    // refusal too.
    for (int answer : {0, -1, 1}) {
        // The alert is never handed this object, yet its question arrives there, so the scripted
        // service has to exist before the alert is presented.
        test::ScriptedDialogs service(answer);
        TrashConfirmationAlert alert;
        alert.setFigures(2, 3'000'000, 0, 2);
        int confirmed = 0;
        alert.setOnConfirm([&] {
            EXPECT_FALSE(alert.isPresented()) << "closed before the confirmation runs";
            ++confirmed;
        });
        int changes = 0;
        QObject::connect(&alert, &TrashConfirmationAlert::presentedChanged, [&] { ++changes; });
        // The scripted answer arrives during this call, so the alert has already opened, asked and
        // closed by the time it returns.
        alert.setPresented(true);
        EXPECT_FALSE(alert.isPresented()) << answer;
        EXPECT_EQ(confirmed, answer == 1 ? 1 : 0) << answer;
        // One signal for opening and one for closing, whatever the answer was.
        EXPECT_EQ(changes, 2);
        ASSERT_EQ(service.questions.size(), 1);
        EXPECT_TRUE(service.questions[0].text.contains("move 2 photos"));
    }
}

} // namespace
} // namespace orvanta
