/* The plain pipeline the batch is measured against: strtold, long double
 * arithmetic, snprintf("%.15Lg"), with the same line reading (large blocks,
 * lines as views into the buffer) and writing (one write per 256 KiB) and
 * JSON lines of the same shape as roots-cli --batch. It is not exact in the
 * ways roots-cli is (correct rounding instead of the fixed procedure, no
 * four-decimal tie rule, C locale texts), and is not meant to be: it shows
 * what the same work costs when done the usual way.
 *
 *   reference_batch < input > output
 */
#include <errno.h>
#include <fenv.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* BLOCK sets the rhythm of both buffers. Output collects in 2 * BLOCK bytes and main writes it out
   once a finished line brings it to BLOCK or more, so the upper half is room for the line that
   crosses the mark. Input starts at BLOCK bytes and doubles when a long line leaves too little
   free space. */
#define BLOCK (256 * 1024)

static char *out;
static size_t outSize;

/* write may take only part of the bytes, so done moves on until all are out. An interrupted call
   is repeated, and any other failure ends the process with status 3. outSize goes back to 0 only
   after the whole buffer is written. */
static void flush(void) {
    size_t done = 0;
    while (done < outSize) {
        const ssize_t n = write(1, out + done, outSize - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) exit(3);
        done += (size_t)n;
    }
    outSize = 0;
}

/* A piece must itself fit in 2 * BLOCK bytes, because flushing empties the buffer but does not
   enlarge it. */
static void put(const char *s, size_t n) {
    if (outSize + n > 2 * BLOCK) flush();
    memcpy(out + outSize, s, n);
    outSize += n;
}

static void puts0(const char *s) { put(s, strlen(s)); }

/* A JSON string; the texts here need at most these escapes. */
static void putString(const char *s, size_t n) {
    put("\"", 1);
    for (size_t i = 0; i < n; ++i) {
        /* Unsigned, so that the UTF-8 bytes of the Cyrillic texts count as 0x80 and above. As
           negative chars they would pass the test for control characters and be escaped. */
        const unsigned char ch = (unsigned char)s[i];
        if (ch == '"' || ch == '\\') { put("\\", 1); put(s + i, 1); }
        else if (ch == '\r') put("\\r", 2);
        else if (ch < 0x20) { char e[8]; snprintf(e, sizeof e, "\\u%04x", ch); put(e, 6); }
        else put(s + i, 1);
    }
    put("\"", 1);
}

/* The field is a view with no terminating zero, and strtold skips leading white space, so without
   the copy an empty field would read on into the next one. The number must use up the whole text:
   "1,5" stops at the comma in the C locale and returns 0. A magnitude too large still converts, to
   infinity, and is left to the caller. */
static int convert(const char *text, size_t n, long double *v) {
    char buffer[256];
    if (n == 0 || n >= sizeof buffer) return 0;
    memcpy(buffer, text, n);
    buffer[n] = 0;
    char *end;
    *v = strtold(buffer, &end);
    return end == buffer + n;
}

/* Leaves the JSON object open: the caller may add values and must write the closing brace and
   newline. Only the message is escaped, so kind has to be plain text. */
static void error(const char *kind, const char *message) {
    puts0("{\"status\":\"error\",\"kind\":\"");
    puts0(kind);
    puts0("\",\"message\":");
    putString(message, strlen(message));
}

/* Writes the first count of a, b, c, x1 and x2, so an error line shows just what was reached
   before it; 0 gives an empty object. 17 significant digits let a reader recover the same double. */
static void values(const double *v, int count) {
    static const char *names[] = {"a", "b", "c", "x1", "x2"};
    char number[40];
    puts0(",\"values\":{");
    for (int i = 0; i < count; ++i) {
        snprintf(number, sizeof number, "%s\"%s\":%.17g", i ? "," : "", names[i], v[i]);
        puts0(number);
    }
    puts0("}");
}

static void line(const char *s, size_t n) {
    const char *tab1 = memchr(s, '\t', n);
    const char *tab2 = tab1 ? memchr(tab1 + 1, '\t', (size_t)(s + n - tab1 - 1)) : NULL;
    /* A third tab is as wrong as a missing one. For "1\t10\t3" the tabs are at 1 and 4, which
       gives lengths 1, 2 and 1. */
    if (!tab2 || memchr(tab2 + 1, '\t', (size_t)(s + n - tab2 - 1))) {
        error("usage", "expected 3 tab-separated fields");
        puts0("}\n");
        return;
    }
    const char *texts[3] = {s, tab1 + 1, tab2 + 1};
    const size_t lengths[3] = {(size_t)(tab1 - s), (size_t)(tab2 - tab1 - 1), (size_t)(s + n - tab2 - 1)};
    double stored[5];
    for (int i = 0; i < 3; ++i) {
        long double v;
        if (!convert(texts[i], lengths[i], &v)) {
            char message[300];
            snprintf(message, sizeof message, "'%.*s' is not a valid floating point value", (int)lengths[i], texts[i]);
            error("EConvertError", message);
            values(stored, i);
            puts0("}\n");
            return;
        }
        stored[i] = (double)v;
        /* The coefficient is narrowed to double first, so 1e309 overflows here even if long double
           can hold it. Passing i leaves the infinite value out, as JSON has no way to write it. */
        if (isinf(stored[i])) { error("EOverflow", "Floating point overflow"); values(stored, i); puts0("}\n"); return; }
    }
    const long double a = stored[0], b = stored[1], c = stored[2];
    const double d = (double)(b * b - 4 * a * c);
    /* Must come before the sign test: 1e200, 0, 1e200 gives minus infinity, which is an overflow
       and not a case of no roots. */
    if (isinf(d)) { error("EOverflow", "Floating point overflow"); values(stored, 3); puts0("}\n"); return; }
    char td[48], t1[48], t2[48];
    snprintf(td, sizeof td, "%.15Lg", (long double)d);
    if (d < 0) {
        puts0("{\"status\":\"noroots\",\"text\":");
        puts0("\"Для данных начальных значений не возможно найти квадратные корни.\"");
        puts0(",\"d\":");
        putString(td, strlen(td));
        values(stored, 3);
        puts0("}\n");
        return;
    }
    const long double r = sqrtl(d);
    /* With a = 0 the numerator decides the kind: b = 5 gives r - b = 0, so 0/0, while b = -5 gives
       10/0. */
    if (a == 0) {
        error(r - b == 0 ? "EInvalidOp" : "EZeroDivide",
              r - b == 0 ? "Invalid floating point operation" : "Floating point division by zero");
        values(stored, 3);
        puts0("}\n");
        return;
    }
    const long double scaled = (r - b) / (2 * a) * 10000;
    /* llrintl has no defined result outside its integer type, so the range is checked first, with
       a bound just under 2^63. */
    if (isinf((double)scaled) || fabsl(scaled) >= 9.2233720368547758e18L) {
        error("EInvalidOp", "Invalid floating point operation");
        values(stored, 3);
        puts0("}\n");
        return;
    }
    /* Only the first root is rounded to four decimals. For 1, 10, 3 scaled is about -3095.84,
       which becomes -3096 and then -0.3096; x2 stays -9.69041575982343. */
    stored[3] = (double)(llrintl(scaled) / 10000.0L);
    stored[4] = (double)((-b - r) / (2 * a));
    if (isinf(stored[4])) { error("EOverflow", "Floating point overflow"); values(stored, 4); puts0("}\n"); return; }
    snprintf(t1, sizeof t1, "%.15Lg", (long double)stored[3]);
    snprintf(t2, sizeof t2, "%.15Lg", (long double)stored[4]);
    char text[200];
    const int length = snprintf(text, sizeof text, "Дискриминант равен %s\rx1= %s\rx2= %s", td, t1, t2);
    puts0("{\"status\":\"ok\",\"text\":");
    putString(text, (size_t)length);
    puts0(",\"d\":");
    putString(td, strlen(td));
    puts0(",\"x1\":");
    putString(t1, strlen(t1));
    puts0(",\"x2\":");
    putString(t2, strlen(t2));
    values(stored, 5);
    puts0("}\n");
}

int main(void) {
    size_t capacity = BLOCK, begin = 0, end = 0;
    char *buffer = malloc(capacity);
    out = malloc(2 * BLOCK);
    int atEnd = 0;
    while (!atEnd || begin < end) {
        /* Bytes from begin to end are read but not yet handled. Complete lines are used up first,
           and more input is read only when no line feed is left. */
        char *lf = memchr(buffer + begin, '\n', end - begin);
        if (lf) {
            size_t n = (size_t)(lf - buffer) - begin;
            if (n > 0 && buffer[begin + n - 1] == '\r') --n;
            line(buffer + begin, n);
            begin = (size_t)(lf - buffer) + 1;
            if (outSize >= BLOCK) flush();
            continue;
        }
        /* The last line may lack its line feed; it is handled as it stands. */
        if (atEnd) {
            line(buffer + begin, end - begin);
            break;
        }
        /* The unfinished line moves to the front, which is allowed because line keeps no views
           once it returns. */
        memmove(buffer, buffer + begin, end - begin);
        end -= begin;
        begin = 0;
        /* Keeps at least BLOCK / 2 bytes free, so read is not asked for 0 bytes, whose result
           would look like the end of input. */
        if (capacity - end < BLOCK / 2) buffer = realloc(buffer, capacity *= 2);
        const ssize_t n = read(0, buffer + end, capacity - end);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return 3;
        if (n == 0) atEnd = 1;
        end += (size_t)(n > 0 ? n : 0);
    }
    flush();
    return 0;
}
