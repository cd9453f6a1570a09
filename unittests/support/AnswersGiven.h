#pragma once

#include <deque>

// Answers given in advance to a fake dialog: the next one, or the fallback once none
// are left.
template <typename T>
T NextAnswer(std::deque<T> &answers, T fallback)
{
    if (answers.empty())
        return fallback;
    const T answer = answers.front();
    answers.pop_front();
    return answer;
}
