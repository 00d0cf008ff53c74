#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

namespace orvanta {

// One case of an enumeration with its stored text.
template <class E>
struct EnumText {
    E value;
    const char16_t* text;
};

// An enumeration opts in by declaring, next to it (found by argument-dependent lookup):
//   constexpr std::span<const EnumText<E>> enumTexts(E);
// listing every case in declaration order. The text is the case name.

template <class E>
QString toRaw(E value)
{
    for (const auto& entry : enumTexts(E{}))
        if (entry.value == value)
            return QString::fromUtf16(entry.text);
    return {};
}

// Exact and case-sensitive: "Image" is not "image".
template <class E>
std::optional<E> fromRaw(QStringView text)
{
    for (const auto& entry : enumTexts(E{}))
        if (text == QStringView(entry.text))
            return entry.value;
    return std::nullopt;
}

template <class E>
QList<E> allCases()
{
    QList<E> cases;
    for (const auto& entry : enumTexts(E{}))
        cases.append(entry.value);
    return cases;
}

template <class E>
QStringList allRawTexts()
{
    QStringList texts;
    for (const auto& entry : enumTexts(E{}))
        texts.append(QString::fromUtf16(entry.text));
    return texts;
}

} // namespace orvanta
