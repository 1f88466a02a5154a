/*
 * Checks JSON syntax byte by byte without building values, so the text may be cut anywhere, even
 * inside an escape or a UTF-8 character. feed() hands each byte to step(), which acts on m_state;
 * what a string, number or literal still expects stays in members between calls. m_open is the
 * stack of open brackets and decides what may follow a value. A failed state is final, and whole()
 * is to be asked only after the last piece, since more bytes can still change the answer.
 */
#include "model/JsonTextCheck.h"

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isEscaped(char c)
{
    switch (c) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
        return true;
    default:
        return false;
    }
}

} // namespace

bool JsonTextCheck::isWhole(QByteArrayView bytes)
{
    JsonTextCheck check;
    check.feed(bytes);
    return check.whole();
}

void JsonTextCheck::feed(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (m_state == State::failed)
            return;
        step(c);
    }
}

bool JsonTextCheck::whole() const
{
    // A number has no closing byte, so a top-level 12 is still in State::number when the input
    // ends; it counts if it could end there, which "12." or "1e-" could not. Empty input stays in
    // State::value and is not whole.
    if (!m_open.isEmpty())
        return false;
    return m_state == State::afterValue || (m_state == State::number && numberComplete());
}

void JsonTextCheck::step(char c)
{
    switch (m_state) {
    case State::value:
        if (!isSpace(c))
            startValue(c);
        return;
    // Only directly after "[" may "]" stand in place of a value. After a comma the state is value,
    // so [] passes and [1,] fails.
    case State::valueOrEnd:
        if (c == ']')
            close(c);
        else if (!isSpace(c))
            startValue(c);
        return;
    case State::keyOrEnd:
    case State::key:
        if (isSpace(c))
            return;
        // The same rule for objects: {} passes, but a "}" after a comma fails.
        if (c == '}' && m_state == State::keyOrEnd)
            return close(c);
        if (c != '"')
            return fail();
        // Keys and string values share the string states; this flag tells the closing quote
        // whether a colon must follow or a value has ended.
        m_inKey = true;
        m_state = State::string;
        return;
    case State::colon:
        if (c == ':')
            m_state = State::value;
        else if (!isSpace(c))
            fail();
        return;
    case State::afterValue:
        return afterValue(c);
    case State::string:
        return inString(static_cast<unsigned char>(c));
    case State::escape:
        if (c == 'u') {
            m_hexLeft = 4;
            m_state = State::unicode;
        } else {
            m_state = isEscaped(c) ? State::string : State::failed;
        }
        return;
    case State::unicode:
        if (!isHex(c))
            return fail();
        if (--m_hexLeft == 0)
            m_state = State::string;
        return;
    case State::utf8:
        return inUtf8(static_cast<unsigned char>(c));
    case State::number:
        return inNumber(c);
    case State::literal:
        // startValue() took the first letter, so "true" is matched against "rue". The pointer goes
        // into a string constant and so stays valid from one piece to the next.
        if (*m_literal != c)
            return fail();
        if (*++m_literal == '\0')
            endValue();
        return;
    case State::failed:
        return;
    }
}

void JsonTextCheck::startValue(char c)
{
    switch (c) {
    case '{':
    case '[':
        return open(c);
    case '"':
        m_inKey = false;
        m_state = State::string;
        return;
    case 't':
        return startLiteral("rue");
    case 'f':
        return startLiteral("alse");
    case 'n':
        return startLiteral("ull");
    case '-':
        return startNumber(Number::minus);
    // Zero has its own state because no digit may follow it: in 01 the "1" ends the number and
    // then fails in afterValue().
    case '0':
        return startNumber(Number::zero);
    default:
        if (c >= '1' && c <= '9')
            return startNumber(Number::integer);
        return fail();
    }
}

void JsonTextCheck::startLiteral(const char* rest)
{
    m_literal = rest;
    m_state = State::literal;
}

void JsonTextCheck::startNumber(Number first)
{
    m_number = first;
    m_state = State::number;
}

void JsonTextCheck::afterValue(char c)
{
    if (isSpace(c))
        return;
    if (m_open.isEmpty())
        return fail(); // something after the one value of the text
    // The innermost bracket decides what a comma calls for: another value in an array, another key
    // in an object.
    if (c == ',')
        m_state = m_open.back() == '[' ? State::value : State::key;
    else if (c == ']' || c == '}')
        close(c);
    else
        fail();
}

void JsonTextCheck::inString(unsigned char c)
{
    if (c == '"') {
        if (m_inKey)
            m_state = State::colon;
        else
            endValue();
        return;
    }
    if (c == '\\') {
        m_state = State::escape;
        return;
    }
    // Control characters must be escaped inside a string, so a raw line break or zero byte fails.
    // The byte is unsigned here; as a signed char, those from 0x80 up would be negative and fail
    // this test.
    if (c < 0x20)
        return fail();
    if (c < 0x80)
        return;
    // The first byte of a character beyond ASCII says how many follow and what the next may be:
    // no overlong form, no surrogate, nothing past U+10FFFF.
    m_utf8Low = 0x80;
    m_utf8High = 0xbf;
    // For example, c3 a9 is one character: c3 asks for one more byte and a9 lies within 80 to bf.
    // In ed a0 80, a surrogate, ed lowers the upper bound to 9f, so a0 fails.
    if (c >= 0xc2 && c <= 0xdf) {
        m_utf8Left = 1;
    } else if (c >= 0xe0 && c <= 0xef) {
        m_utf8Left = 2;
        if (c == 0xe0)
            m_utf8Low = 0xa0;
        if (c == 0xed)
            m_utf8High = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        m_utf8Left = 3;
        if (c == 0xf0)
            m_utf8Low = 0x90;
        if (c == 0xf4)
            m_utf8High = 0x8f;
    } else {
        return fail();
    }
    m_state = State::utf8;
}

void JsonTextCheck::inUtf8(unsigned char c)
{
    if (c < m_utf8Low || c > m_utf8High)
        return fail();
    // Only the second byte of a character can have a narrowed range; the later ones take the full
    // one.
    m_utf8Low = 0x80;
    m_utf8High = 0xbf;
    if (--m_utf8Left == 0)
        m_state = State::string;
}

void JsonTextCheck::inNumber(char c)
{
    const bool digit = isDigit(c);
    const bool exponent = c == 'e' || c == 'E';
    switch (m_number) {
    case Number::minus:
        if (!digit)
            return fail();
        m_number = c == '0' ? Number::zero : Number::integer;
        return;
    case Number::zero:
    case Number::integer:
        if (digit && m_number == Number::integer)
            return;
        if (c == '.')
            m_number = Number::point;
        else if (exponent)
            m_number = Number::exponent;
        else
            break;
        return;
    case Number::point:
        if (!digit)
            return fail();
        m_number = Number::fraction;
        return;
    case Number::fraction:
        if (digit)
            return;
        if (!exponent)
            break;
        m_number = Number::exponent;
        return;
    case Number::exponent:
        if (c == '+' || c == '-')
            m_number = Number::exponentSign;
        else if (digit)
            m_number = Number::exponentDigits;
        else
            fail();
        return;
    case Number::exponentSign:
        if (!digit)
            return fail();
        m_number = Number::exponentDigits;
        return;
    case Number::exponentDigits:
        if (digit)
            return;
        break;
    }
    // The number ended before this byte, which belongs to what follows it.
    endValue();
    // The value has to be ended first, as afterValue() sets the next state itself. In [12,3] the
    // comma ends 12 and then moves on to State::value.
    afterValue(c);
}

bool JsonTextCheck::numberComplete() const
{
    return m_number == Number::zero || m_number == Number::integer || m_number == Number::fraction ||
           m_number == Number::exponentDigits;
}

void JsonTextCheck::open(char bracket)
{
    // The 1024th open bracket is accepted and the next one fails, which also bounds the size of
    // m_open.
    if (m_open.size() >= depthLimit)
        return fail();
    m_open.append(bracket);
    m_state = bracket == '[' ? State::valueOrEnd : State::keyOrEnd;
}

void JsonTextCheck::close(char bracket)
{
    const char opening = bracket == ']' ? '[' : '{';
    // Brackets must match in kind: in [1} the "}" looks for "{" but finds "[".
    if (m_open.isEmpty() || m_open.back() != opening)
        return fail();
    m_open.chop(1);
    // A closed container is itself a finished value of the one around it.
    endValue();
}
