/* Writes N lines of batch input from a fixed seed: three tab-separated
 * coefficient texts per line, as stored results of years of typing look:
 * mixed lengths, signs and exponents, the separator given (and now and then
 * the other one), and about a quarter of the lines failing, spread over the
 * four error kinds.
 *
 *   gen_batch_input N [SEPARATOR [SEED]] > file
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint64_t state;

static uint64_t next(void) { /* splitmix64 */
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

static unsigned below(unsigned n) { return (unsigned)(next() % n); }

/* A number text: sign, 1 to 17 digits with the separator somewhere in them
 * or none, sometimes an exponent. */
static int number(char *out, char separator) {
    int n = 0;
    const unsigned sign = below(8);
    if (sign < 3) out[n++] = '-';
    else if (sign == 3) out[n++] = '+';
    const unsigned digits = 1 + (below(4) == 0 ? below(17) : below(6));
    const unsigned point = below(digits + 2);
    for (unsigned i = 0; i < digits; ++i) {
        if (i == point && i > 0) out[n++] = separator;
        out[n++] = (char)('0' + (i == 0 && digits > 1 ? 1 + below(9) : below(10)));
    }
    if (below(6) == 0) n += sprintf(out + n, "%c%d", below(2) ? 'E' : 'e', (int)below(61) - 30);
    out[n] = 0;
    return n;
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: gen_batch_input N [SEPARATOR [SEED]]\n");
        return 2;
    }
    const long long count = atoll(argv[1]);
    const char separator = argc > 2 ? argv[2][0] : '.';
    const char other = separator == '.' ? ',' : '.';
    state = argc > 3 ? strtoull(argv[3], NULL, 0) : 20261222;
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    char a[64], b[64], c[64];
    for (long long i = 0; i < count; ++i) {
        number(a, separator);
        number(b, separator);
        number(c, separator);
        switch (below(64)) {
            case 0: case 1: case 2: case 3: /* EConvertError: the other separator, a letter, a far exponent */
                if (below(3) == 0) snprintf(b, sizeof b, "1%c5", other);
                else if (below(2) == 0) strcat(c, "x");
                else snprintf(a, sizeof a, "1e5000");
                break;
            case 4: case 5: case 6: case 7: /* EInvalidOp: 0/0, or a first root beyond 64 bits */
                if (below(2) == 0) { snprintf(a, sizeof a, "0"); snprintf(b, sizeof b, "%u", below(2) ? 0 : 5); }
                else { snprintf(a, sizeof a, "1"); snprintf(b, sizeof b, "-1e%u", 16 + below(100)); snprintf(c, sizeof c, "0"); }
                break;
            case 8: case 9: case 10: case 11: /* EZeroDivide: a = 0, b negative */
                snprintf(a, sizeof a, "0");
                if (b[0] != '-') { memmove(b + 1, b[0] == '+' ? b + 1 : b, strlen(b) + 1); b[0] = '-'; }
                break;
            case 12: case 13: case 14: case 15: /* EOverflow: beyond the doubles */
                if (below(2) == 0) snprintf(c, sizeof c, "1e%u", 309 + below(400));
                else { snprintf(a, sizeof a, "1e200"); snprintf(b, sizeof b, "0"); snprintf(c, sizeof c, "1e200"); }
                break;
            default: break;
        }
        printf("%s\t%s\t%s\n", a, b, c);
    }
    return 0;
}
