#pragma once
// Texts of the waiting window: elapsed run time and the estimated total.

#include <QString>

#include <cstdint>

// "M:SS" with the seconds always in two digits.
QString MinutesSecondsText(std::int64_t seconds);
// "Run Time: M:SS".
QString RunTimeCaption(std::int64_t elapsedSeconds);
// "Estimated wait... 00:00" before any progress, else
// "Estimated Finish Time: M:SS" of elapsed x maximum / position, rounded.
QString EstimateText(std::int64_t elapsedSeconds, std::int64_t position, std::int64_t maximum);
