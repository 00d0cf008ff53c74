#pragma once

#include "common/dialog_service.h"
#include "contacts/contact_cleanup_service.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QListView;
class QStackedWidget;

namespace orvanta {

class ActionButton;
class ArcSpinner;
class ContactGroupDelegate;
class ContactGroupListModel;
class EmptyStateView;
class TextLabel;

// The screen of Screen::contacts: asks for access to the address book, searches it for
// duplicates, lists the groups with their reasons, and merges a group or deletes its
// duplicates.
//
// The main window builds it each time it shows the screen, with a new service:
//   new ContactCleanupView(std::make_shared<ContactCleanupService>())
// The screen reads nothing of AppState. Access is asked when it is first shown; where access
// means choosing the folder of the user's vCard files, "Grant Access" (and "Choose Folder…" in
// the header, to point it elsewhere later) asks for that folder through the dialog service,
// then asks for access again. "Merge" and "Delete Duplicates" ask first, naming every contact
// of the group and what becomes of it (Cancel is the default); "Rescan" and the actions start
// their work on a worker thread. A search's result is kept only when no later search began, and
// the progress ends with the newest search. After a merge or a deletion the buttons stay off
// until the next search ends; a failed action and the cards that could not be read are then
// shown in the banner. A bar under the header says what the last action did and offers to undo
// it (the removed cards come back from the Trash, the kept card reads as before).
class ContactCleanupView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasAccess READ hasAccess NOTIFY hasAccessChanged)
public:
    enum class Content { access, loading, groups, noDuplicates };

    explicit ContactCleanupView(std::shared_ptr<ContactCleanupService> service,
                                QWidget* parent = nullptr);
    ~ContactCleanupView() override;

    const QList<ContactDuplicateGroup>& duplicateGroups() const;
    bool isLoading() const { return m_isLoading; }
    bool hasAccess() const { return m_hasAccess; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    bool actionsEnabled() const;
    Content content() const;

    void requestAccessAndScan();
    // "Grant Access": the folder chooser where access means choosing the book's folder, else the
    // access request.
    void grantAccess();
    void scanContacts();
    // The actions of the card of group `groupIndex`, each asked first.
    void mergeGroup(int groupIndex);
    void deleteDuplicates(int groupIndex);
    // Takes the last merge or deletion back.
    void undoLastAction();

    // The parts, for tests and the gallery.
    ActionButton* rescanButton() const { return m_rescan; }
    ActionButton* chooseFolderButton() const { return m_chooseFolder; }
    EmptyStateView* accessView() const { return m_access; }
    EmptyStateView* noDuplicatesView() const { return m_noDuplicates; }
    QListView* groupList() const { return m_list; }
    ContactGroupDelegate* groupDelegate() const { return m_delegate; }
    QWidget* banner() const { return m_banner; }
    TextLabel* bannerText() const { return m_bannerText; }
    QWidget* undoBar() const { return m_undoBar; }
    TextLabel* undoText() const { return m_undoText; }
    ActionButton* undoButton() const { return m_undo; }

Q_SIGNALS:
    void isLoadingChanged();
    void hasAccessChanged();
    void duplicateGroupsChanged();
    void errorMessageChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static FolderChoiceRequest folderRequest(const QString& current);
    void setLoading(bool loading);
    void setHasAccess(bool hasAccess);
    void setErrorMessage(std::optional<QString> message);
    void searchFinished(int search, const ContactDuplicateSearch& result);
    void runAction(const QString& failure,
                   std::function<std::expected<void, ContactStoreError>()> action,
                   std::function<void()> succeeded);
    void askThen(const QuestionRequest& question, std::function<void()> proceed);
    void setUndoable(std::optional<QString> done);
    void refresh();
    void chooseFolder();

    std::shared_ptr<ContactCleanupService> m_service;
    bool m_isLoading = false;
    bool m_hasAccess = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_actionFailure;
    // What the last action did, while it can be undone; the bar's text.
    std::optional<QString> m_undoable;
    QString m_undoNote;
    bool m_appeared = false;
    int m_accessRequests = 0;
    int m_searches = 0;
    int m_runningActions = 0;

    ContactGroupListModel* m_model;
    ActionButton* m_rescan;
    ActionButton* m_chooseFolder;
    QStackedWidget* m_stack;
    EmptyStateView* m_access;
    QWidget* m_loading;
    ArcSpinner* m_spinner;
    QListView* m_list;
    ContactGroupDelegate* m_delegate;
    EmptyStateView* m_noDuplicates;
    QWidget* m_banner;
    TextLabel* m_bannerText;
    QWidget* m_undoBar;
    TextLabel* m_undoText;
    ActionButton* m_undo;
};

} // namespace orvanta
