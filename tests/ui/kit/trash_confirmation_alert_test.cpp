#include "ui/kit/trash_confirmation_alert.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(TrashConfirmationAlert, MessageTexts)
{
    EXPECT_EQ(TrashConfirmationAlert::message(1, 2'500'000, 0, 1),
              "Are you sure you want to move 1 photo to the Trash?\n\n"
              "This will free approximately 2.5 MB.\n\n"
              "Files will be moved to the system Trash.");
    EXPECT_EQ(TrashConfirmationAlert::message(3, 12'345'678, 3, 0),
              "Are you sure you want to move 3 photos to the Trash?\n\n"
              "This will free approximately 12.3 MB.\n\n"
              "Photos will be moved to the Trash.");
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
    EXPECT_EQ(request.defaultButton, 0);
    EXPECT_TRUE(request.destructive);
}

TEST(TrashConfirmationAlert, ConfirmsOnlyThroughMoveToTrashAndClosesItself)
{
    for (int answer : {0, -1, 1}) {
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
        alert.setPresented(true);
        EXPECT_FALSE(alert.isPresented()) << answer;
        EXPECT_EQ(confirmed, answer == 1 ? 1 : 0) << answer;
        EXPECT_EQ(changes, 2);
        ASSERT_EQ(service.questions.size(), 1);
        EXPECT_TRUE(service.questions[0].text.contains("move 2 photos"));
    }
}

} // namespace
} // namespace orvanta
