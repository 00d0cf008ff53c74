#pragma once

#include "common/dialog_service.h"
#include "contacts/contact_duplicate_group.h"

#include <QString>

namespace orvanta {

// The questions asked before the contact cleanup changes the address book. A group can hold
// different people (a shared office or family number), so each question names every contact it
// touches and what becomes of it, says why they were grouped, and has Cancel as its default.
// The confirming button is the first (index 0).
namespace contactQuestions {

// A contact as the questions name it: the full name, and its first number and address so that
// two people of one name can be told apart.
QString describe(const Contact& contact);

QuestionRequest merge(const ContactDuplicateGroup& group);
QuestionRequest deleteDuplicates(const ContactDuplicateGroup& group);

// What the undo bar says after an action, and after its undo.
QString merged(const ContactDuplicateGroup& group);
QString deleted(const ContactDuplicateGroup& group);

} // namespace contactQuestions

} // namespace orvanta
