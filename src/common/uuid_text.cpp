#include "common/uuid_text.h"

#include <QUuid>

namespace orvanta {

QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace orvanta
