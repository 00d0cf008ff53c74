/*
 * Answers every lookup with one stored result, success or error, and logs the coordinates in call
 * order; a single mutex covers both, so a test can swap the answer or read the log while lookups
 * run on another thread.
 */
#pragma once

#include "platform/geocoder.h"

#include <QList>
#include <QString>

#include <expected>
#include <mutex>
#include <utility>

namespace orvanta::test {

// A geocoder that gives a scripted answer and keeps the coordinates it was asked for.
class FakeGeocoder final : public ReverseGeocoder {
public:
    using Answer = std::expected<QList<Placemark>, QString>;

    // Without an argument the answer is a success holding no placemarks, not an error.
    explicit FakeGeocoder(Answer answer = QList<Placemark>{})
        : m_answer(std::move(answer))
    {
    }

    void setAnswer(Answer answer)
    {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(answer);
    }

    Answer reverseGeocode(double latitude, double longitude) override
    {
        std::lock_guard lock(m_mutex);
        m_requests.append({latitude, longitude});
        return m_answer;
    }

    QList<std::pair<double, double>> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    mutable std::mutex m_mutex;
    Answer m_answer;
    QList<std::pair<double, double>> m_requests;
};

} // namespace orvanta::test
