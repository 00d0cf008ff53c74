#pragma once

#include <QString>

namespace orvanta {

// A fresh random UUID in its standard 36-character text form, upper-case hexadecimal with
// hyphens ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"): the id of every record made by the app.
QString newUuidText();

} // namespace orvanta
