#pragma once
// Suspends the calling thread for at least the given number of milliseconds.
void SleepMilliseconds(unsigned int milliseconds) noexcept;
