#pragma once

// Words of the code that must never reach the screen: the stored texts of the application's
// enumerations ("duplicateFiles", "bitmaps", "faceQuality", "oneByOne"), which name a case for a
// file or a key, not for a person.

#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

namespace orvanta::test {

// Every stored enumeration text that reads as an identifier (one word of letters and digits
// starting in lower case), over every enumeration the application stores by name.
const QSet<QString>& rawIdentifiers();

// Every text a user reads in `root` and the widgets in it that are shown: what
// Journey::visibleTexts reads, and group box titles, the entries of combo boxes and tab bars,
// and the rows of list, table and tree views (their display and accessible text).
QStringList readableTexts(QWidget* root);

// The shown texts of `root` that are raw identifiers, each once, in words for a failure.
QStringList rawIdentifierFaults(QWidget* root);

} // namespace orvanta::test
