#include "exchange/c_source_text.h"

namespace c_source_text {

const char* const kHelpers[kHelperCount] = {
    // 0 mul
    "static uint16_t @p_mul(uint16_t a, uint16_t b)\n"
    "{\n"
    "    return (uint16_t)((((uint32_t)a * (uint32_t)b + @Hu) / @Su) & 0xFFFFu);\n"
    "}\n",
    // 1 from_real
    "static uint16_t @p_from_real(double r, uint16_t scale)\n"
    "{\n"
    "    if (!(r > 0.0)) {\n"
    "        return 0;\n"
    "    }\n"
    "    if (r >= (double)scale) {\n"
    "        return scale;\n"
    "    }\n"
    "    return (uint16_t)r;\n"
    "}\n",
    // 2 pow
    "static uint16_t @p_pow(uint16_t x, double e)\n"
    "{\n"
    "    const double base = (double)x / @D;\n"
    "    const double p = pow(base, e);\n"
    "    double r = p * @D;\n"
    "    if (r == DBL_MAX || r == -DBL_MAX || isnan(r) || isinf(r)) {\n"
    "        @P_POWER_FAILED(base, e);\n"
    "        r = 0.0;\n"
    "    }\n"
    "    return @p_from_real(r, @S);\n"
    "}\n",
    // 3 average
    "static uint16_t @p_average(const uint16_t *x, unsigned n)\n"
    "{\n"
    "    uint32_t sum = 0;\n"
    "    unsigned i;\n"
    "    for (i = 0; i < n; ++i) {\n"
    "        sum += x[i];\n"
    "    }\n"
    "    if (n >= 2) {\n"
    "        sum /= n;\n"
    "    }\n"
    "    return (uint16_t)(sum & 0xFFFFu);\n"
    "}\n",
    // 4 product
    "static uint16_t @p_product(const uint16_t *x, unsigned n)\n"
    "{\n"
    "    uint16_t a = @S;\n"
    "    unsigned i;\n"
    "    for (i = 0; i < n; ++i) {\n"
    "        a = @p_mul(x[i], a);\n"
    "    }\n"
    "    return a;\n"
    "}\n",
    // 5 sum
    "static uint16_t @p_sum(const uint16_t *x, unsigned n)\n"
    "{\n"
    "    uint16_t a = 0;\n"
    "    unsigned i;\n"
    "    for (i = 0; i < n; ++i) {\n"
    "        a = (uint16_t)(a + x[i] - @p_mul(x[i], a));\n"
    "    }\n"
    "    return a;\n"
    "}\n",
    // 6 gamma
    "static uint16_t @p_gamma(const uint16_t *x, unsigned n, double gamma)\n"
    "{\n"
    "    uint16_t r = @S;\n"
    "    if (gamma != 1.0) {\n"
    "        r = @p_pow(@p_product(x, n), 1.0 - gamma);\n"
    "    }\n"
    "    if (gamma != 0.0) {\n"
    "        uint16_t c = @S;\n"
    "        unsigned i;\n"
    "        for (i = 0; i < n; ++i) {\n"
    "            c = @p_mul(@p_pow((uint16_t)(@S - x[i]), gamma), c);\n"
    "        }\n"
    "        r = @p_mul(r, (uint16_t)(@S - c));\n"
    "    }\n"
    "    return r;\n"
    "}\n",
    // 7 grade_at: the grade of a curve at v; 0 when no vertex lies at or
    // right of v (the attribute keeps its grade then)
    "typedef struct @p_point {\n"
    "    uint16_t x;\n"
    "    uint16_t y;\n"
    "} @p_point;\n"
    "\n"
    "static int @p_grade_at(const @p_point *pt, unsigned n, unsigned v, uint16_t *grade)\n"
    "{\n"
    "    unsigned i;\n"
    "    for (i = 0; i < n; ++i) {\n"
    "        if (pt[i].x >= v) {\n"
    "            if (pt[i].x == v || i == 0) {\n"
    "                *grade = pt[i].y;\n"
    "            } else {\n"
    "                const @p_point *p = &pt[i - 1];\n"
    "                const @p_point *q = &pt[i];\n"
    "                const double slope = ((double)q->y - (double)p->y) / ((double)q->x - "
    "(double)p->x);\n"
    "                const double g = (double)p->y + ((double)v - p->x) * slope + 0.5;\n"
    "                *grade = @p_from_real(g, 0xFFFFu);\n"
    "            }\n"
    "            return 1;\n"
    "        }\n"
    "    }\n"
    "    return 0;\n"
    "}\n",
    // 8 round
    "static uint16_t @p_round(double v, uint16_t resolution)\n"
    "{\n"
    "    double last;\n"
    "    double t;\n"
    "    if (resolution == 0) {\n"
    "        return 0;\n"
    "    }\n"
    "    last = (double)(resolution - 1);\n"
    "    t = v + 0.5;\n"
    "    if (!(t >= 1.0)) {\n"
    "        return 0;\n"
    "    }\n"
    "    if (t >= last) {\n"
    "        return (uint16_t)(resolution - 1);\n"
    "    }\n"
    "    return (uint16_t)t;\n"
    "}\n",
    // 9 cog: a segment's terms as cog_add forms them, the parts that do
    // not depend on the activation formed here once
    "typedef struct @p_segment {\n"
    "    double w, py, lo, hi, ad, full, slope, base, m, B, Bm;\n"
    "    int flat;\n"
    "} @p_segment;\n"
    "\n"
    "static inline void @p_cog(const @p_segment *s, double g, double *area, double *moment)\n"
    "{\n"
    "    double a;\n"
    "    double at = s->B;\n"
    "    if (s->flat) {\n"
    "        a = s->w * (s->py < g ? s->py : g);\n"
    "    } else if (s->lo >= g) {\n"
    "        a = s->w * g;\n"
    "    } else if (s->hi <= g) {\n"
    "        a = s->full;\n"
    "    } else {\n"
    "        const double h = g - s->lo;\n"
    "        a = h * (s->ad - h / 2.0) / s->slope + s->base;\n"
    "        at = s->m + s->Bm * (g - s->lo) / s->ad;\n"
    "    }\n"
    "    *area += a;\n"
    "    *moment += a * at;\n"
    "}\n",
    // 10 height
    "static void @p_height(uint16_t *bx, uint16_t *by, uint16_t px, uint16_t py, uint16_t g, "
    "int right)\n"
    "{\n"
    "    if (*by > g || py < *by) {\n"
    "        return;\n"
    "    }\n"
    "    if (py == *by && (right ? !(px > *bx) : !(px < *bx))) {\n"
    "        return;\n"
    "    }\n"
    "    *bx = px;\n"
    "    *by = py < g ? py : g;\n"
    "}\n",
};

const char* const kMain = R"(
#ifdef ORBWEAVER_C_MAIN
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int @p_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/* Narrows [*b, *e) to the field without blanks at either end. */
static void @p_trim(const char **b, const char **e)
{
    while (*b < *e && @p_blank(**b)) {
        ++*b;
    }
    while (*e > *b && @p_blank((*e)[-1])) {
        --*e;
    }
}

static int @p_parse_real(const char *b, const char *e, double *value)
{
    size_t n = (size_t)(e - b);
    char *copy;
    char *stop;
    int ok;
    if (n == 0) {
        return 0;
    }
    copy = (char *)malloc(n + 1);
    if (!copy) {
        return 0;
    }
    memcpy(copy, b, n);
    copy[n] = '\0';
    *value = strtod(copy, &stop);
    ok = *stop == '\0' && isfinite(*value);
    free(copy);
    return ok;
}

typedef struct @p_field {
    const char *b;
    const char *e;
} @p_field;

typedef struct @p_fields {
    @p_field *at;
    size_t count;
    size_t room;
} @p_fields;

static int @p_add_field(@p_fields *f, const char *b, const char *e)
{
    if (f->count == f->room) {
        size_t room = f->room ? 2 * f->room : 64;
        @p_field *at = (@p_field *)realloc(f->at, room * sizeof *at);
        if (!at) {
            return 0;
        }
        f->at = at;
        f->room = room;
    }
    @p_trim(&b, &e);
    f->at[f->count].b = b;
    f->at[f->count].e = e;
    ++f->count;
    return 1;
}

/* Adds the comma-separated fields of [b, e); false when memory runs out. */
static int @p_split(@p_fields *f, const char *b, const char *e)
{
    const char *start = b;
    for (; b < e; ++b) {
        if (*b == ',') {
            if (!@p_add_field(f, start, b)) {
                return 0;
            }
            start = b + 1;
        }
    }
    return @p_add_field(f, start, e);
}

static void @p_print_field(const @p_field *f)
{
    fwrite(f->b, 1, (size_t)(f->e - f->b), stdout);
}

/* A column name of the header: quoted when it holds a comma, a quote or a
   line break, quotes doubled. */
static void @p_print_name(const char *b, const char *e)
{
    const char *c;
    int plain = 1;
    for (c = b; c < e; ++c) {
        plain = plain && *c != ',' && *c != '"' && *c != '\r' && *c != '\n';
    }
    if (plain) {
        fwrite(b, 1, (size_t)(e - b), stdout);
        return;
    }
    putchar('"');
    for (c = b; c < e; ++c) {
        if (*c == '"') {
            putchar('"');
        }
        putchar(*c);
    }
    putchar('"');
}

static int @p_usage(const char *text, const @p_field *f)
{
    fprintf(stderr, "eval: -: %s \"", text);
    fwrite(f->b, 1, (size_t)(f->e - f->b), stderr);
    fprintf(stderr, "\"\n");
    return 2;
}

static int @p_is_output(int variable)
{
    size_t i;
    for (i = 0; i < @p_output_count; ++i) {
        if (@p_outputs[i] == variable) {
            return 1;
        }
    }
    return 0;
}

/* A test vector's expected output against the step's: 0 and a message at
   the first difference. */
static int @p_agrees(size_t row, const @p_field *name, double expected, unsigned got)
{
    if (expected == (double)got) {
        return 1;
    }
    fprintf(stderr, "check: row %lu: ", (unsigned long)row);
    fwrite(name->b, 1, (size_t)(name->e - name->b), stderr);
    fprintf(stderr, " is %u, the vectors say %.17g\n", got, expected);
    return 0;
}

static int @p_run(char *bytes, size_t size, int check)
{
    @p_fields names = {0, 0, 0};
    @p_fields rows = {0, 0, 0};
    int *columns = 0;
    double *values = 0;
    const char *p = bytes;
    const char *end = bytes + size;
    int header = 0;
    int status = 0;
    size_t i;
    size_t r;
    size_t width = 0;
    @p_state state;
    while (p < end && status == 0) {
        const char *nl = (const char *)memchr(p, '\n', (size_t)(end - p));
        const char *b = p;
        const char *e = nl ? nl : end;
        const char *tb = b;
        const char *te = e;
        size_t before = rows.count;
        p = nl ? nl + 1 : end;
        @p_trim(&tb, &te);
        if (tb == te) {
            continue;
        }
        if (!header) {
            if (e - b >= 3 && memcmp(b, "\357\273\277", 3) == 0) {
                b += 3;
            }
            if (!@p_split(&names, b, e)) {
                status = 1;
                break;
            }
            width = names.count;
            columns = (int *)malloc(width * sizeof *columns);
            if (!columns) {
                status = 1;
                break;
            }
            for (i = 0; i < width && status == 0; ++i) {
                int v;
                size_t n = (size_t)(names.at[i].e - names.at[i].b);
                columns[i] = -1;
                for (v = 0; v < @P_VARIABLES; ++v) {
                    if (strlen(@p_names[v]) == n && memcmp(@p_names[v], names.at[i].b, n) == 0) {
                        columns[i] = v;
                        break;
                    }
                }
                if (columns[i] < 0) {
                    status = @p_usage("unknown variable", &names.at[i]);
                } else if (@p_kinds[columns[i]] != 1 && !(check && @p_is_output(columns[i]))) {
                    status = @p_usage("not an input:", &names.at[i]);
                }
                for (v = 0; status == 0 && (size_t)v < i; ++v) {
                    if (columns[v] == columns[i]) {
                        status = @p_usage("a column named twice:", &names.at[i]);
                    }
                }
            }
            header = 1;
            continue;
        }
        if (!@p_split(&rows, b, e)) {
            status = 1;
            break;
        }
        if (rows.count - before != width) {
            status = @p_usage("unparsable CSV row", &rows.at[before]);
        }
    }
    if (status == 0 && !header) {
        fprintf(stderr, "eval: \"-\" has no header row\n");
        status = 2;
    }
    if (status == 0 && rows.count) {
        values = (double *)malloc(rows.count * sizeof *values);
        if (!values) {
            status = 1;
        }
        for (i = 0; i < rows.count && status == 0; ++i) {
            if (!@p_parse_real(rows.at[i].b, rows.at[i].e, &values[i])) {
                status = @p_usage("unparsable value", &rows.at[i]);
            }
        }
    }
    if (status == 0 && check) {
        @p_init(&state);
        for (r = 0; width && r < rows.count / width && status == 0; ++r) {
            for (i = 0; i < width; ++i) {
                if (@p_kinds[columns[i]] == 1) {
                    @p_set_value(&state, columns[i], values[r * width + i]);
                }
            }
            if (!@p_step(&state)) {
                fprintf(stderr, "check: row %lu: the step failed\n", (unsigned long)(r + 1));
                status = 1;
            }
            for (i = 0; i < width && status == 0; ++i) {
                if (@p_kinds[columns[i]] != 1 &&
                    !@p_agrees(r + 1, &names.at[i], values[r * width + i],
                               (unsigned)@p_index(&state, columns[i]))) {
                    status = 1;
                }
            }
        }
        if (status == 0) {
            printf("check: %lu rows agree\n", (unsigned long)(width ? rows.count / width : 0));
        }
    } else if (status == 0) {
        const char *separator = "";
        for (i = 0; i < width; ++i) {
            fputs(separator, stdout);
            @p_print_name(names.at[i].b, names.at[i].e);
            separator = ",";
        }
        for (i = 0; i < @p_output_count; ++i) {
            const char *name = @p_names[@p_outputs[i]];
            fputs(separator, stdout);
            @p_print_name(name, name + strlen(name));
            separator = ",";
        }
        putchar('\n');
        @p_init(&state);
        for (r = 0; width && r < rows.count / width; ++r) {
            for (i = 0; i < width; ++i) {
                @p_set_value(&state, columns[i], values[r * width + i]);
            }
            if (!@p_step(&state)) {
                fflush(stdout);
                fprintf(stderr, "eval: the simulation step failed\n");
                status = 1;
                break;
            }
            separator = "";
            for (i = 0; i < width; ++i) {
                fputs(separator, stdout);
                @p_print_field(&rows.at[r * width + i]);
                separator = ",";
            }
            for (i = 0; i < @p_output_count; ++i) {
                printf("%s%u", separator, (unsigned)@p_index(&state, @p_outputs[i]));
                separator = ",";
            }
            putchar('\n');
        }
    }
    free(names.at);
    free(rows.at);
    free(columns);
    free(values);
    return status;
}

int main(int argc, char **argv)
{
    size_t size = 0;
    size_t room = 1 << 16;
    char *bytes = (char *)malloc(room);
    int status;
    FILE *in = stdin;
    int check = argc == 3 && strcmp(argv[1], "--check") == 0;
    if (argc != 1 && !check) {
        fprintf(stderr, "usage: %s [--check VECTORS.csv]\n", argv[0]);
        free(bytes);
        return 2;
    }
    if (check) {
        in = fopen(argv[2], "rb");
        if (!in) {
            fprintf(stderr, "check: %s cannot be read\n", argv[2]);
            free(bytes);
            return 2;
        }
    }
    while (bytes) {
        size_t got = fread(bytes + size, 1, room - size, in);
        size += got;
        if (size < room) {
            break;
        }
        room *= 2;
        {
            char *more = (char *)realloc(bytes, room);
            if (!more) {
                free(bytes);
                bytes = 0;
            } else {
                bytes = more;
            }
        }
    }
    if (check) {
        fclose(in);
    }
    if (!bytes) {
        fprintf(stderr, "eval: out of memory\n");
        return 1;
    }
    status = @p_run(bytes, size, check);
    free(bytes);
    return status;
}
#endif
)";

}  // namespace c_source_text
