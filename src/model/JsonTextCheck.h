#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Whether bytes, given in pieces of any size, make one complete JSON text in UTF-8: what a file
// cut short, filled with zeros or nested deeper than any reader goes does not. It keeps only the
// nesting, so its memory stays small whatever the length.
class JsonTextCheck {
public:
    // Deeper than this no JSON reader of ours goes.
    static constexpr qsizetype depthLimit = 1024;

    void feed(QByteArrayView bytes);
    // After the last piece: all that was fed is one JSON value with white space around it.
    bool whole() const;
    // Whether it has already failed; later pieces cannot mend it.
    bool failed() const { return m_state == State::failed; }
    // The brackets open after what was fed, and whether it stopped inside a string.
    qsizetype depth() const { return m_open.size(); }
    bool inString() const
    {
        return m_state == State::string || m_state == State::escape || m_state == State::unicode ||
               m_state == State::utf8;
    }

    static bool isWhole(QByteArrayView bytes);

private:
    enum class State {
        value,      // a value must come
        valueOrEnd, // just after "[": a value or "]"
        keyOrEnd,   // just after "{": a key or "}"
        key,        // after "," in an object
        colon,
        afterValue, // "," or the end of the container, or at the top only white space
        string,
        escape,
        unicode, // the hex digits after \u
        utf8,    // the continuation bytes of a character
        number,  // see m_number
        literal, // true, false, null
        failed,
    };
    enum class Number { minus, zero, integer, point, fraction, exponent, exponentSign, exponentDigits };

    void step(char c);
    void startValue(char c);
    void startLiteral(const char* rest);
    void startNumber(Number first);
    void afterValue(char c);
    void inString(unsigned char c);
    void inUtf8(unsigned char c);
    void inNumber(char c);
    void open(char bracket);
    void close(char bracket);
    void endValue() { m_state = State::afterValue; }
    void fail() { m_state = State::failed; }
    bool numberComplete() const;

    State m_state = State::value;
    QByteArray m_open; // the open brackets, innermost last
    bool m_inKey = false;
    Number m_number = Number::zero;
    const char* m_literal = nullptr; // the letters still to come
    int m_hexLeft = 0;
    int m_utf8Left = 0;
    unsigned char m_utf8Low = 0x80, m_utf8High = 0xbf; // the range of the next continuation byte
};
