/* A channel plug-in on CSV files: input channels read the columns of one
 * file row by row, output channels write the rows of another.
 *
 * Files: $ORBWEAVER_CSV_IN (default "channels-in.csv") and
 * $ORBWEAVER_CSV_OUT (default "channels-out.csv"), relative to the
 * program's current folder.
 *
 * Channels: one per column of the input file's first line (its names,
 * numbered from 0, at most MAX_INPUTS), then "out1" ... "out8" (100 ...
 * 107). Every read of an input channel takes the next row of its column;
 * when the rows run out the read fails, which ends the run. Each output
 * row collects one value per output channel; writing a channel that is
 * already in the row starts the next row. The input file is read when the
 * first channel opens, the output file written when the last one closes
 * (header: the names of the output channels written, in channel order). */

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "channels/orbweaver_channel.h"

enum { MAX_INPUTS = 16, OUTPUTS = 8, FIRST_OUTPUT = 100, MAX_LINE = 4096 };

static OrbChannelInfo table[MAX_INPUTS + OUTPUTS];

static struct {
    int open_channels;
    int columns;
    double* cells; /* rows x columns */
    long rows;
    long cursor[MAX_INPUTS];
    double* out_cells; /* out_rows x OUTPUTS, NaN where nothing was written */
    long out_rows;
    long out_capacity;
    int out_used[OUTPUTS];
} csv;

static const char* env_or(const char* name, const char* fallback) {
    const char* value = getenv(name);
    return value && *value ? value : fallback;
}

static const char* input_path(void) {
    return env_or("ORBWEAVER_CSV_IN", "channels-in.csv");
}

static const char* output_path(void) {
    return env_or("ORBWEAVER_CSV_OUT", "channels-out.csv");
}

static void trim_line(char* line) {
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) {
        line[--n] = '\0';
    }
}

/* The column names of the input file's first line; their count. */
static int read_header(char names[][ORB_CHANNEL_NAME_BYTES]) {
    FILE* f = fopen(input_path(), "r");
    if (!f) {
        return 0;
    }
    char line[MAX_LINE];
    int count = 0;
    if (fgets(line, sizeof line, f)) {
        trim_line(line);
        for (char* field = strtok(line, ",;"); field && count < MAX_INPUTS;
             field = strtok(NULL, ",;")) {
            while (*field == ' ') {
                ++field;
            }
            strncpy(names[count], field, ORB_CHANNEL_NAME_BYTES - 1);
            names[count][ORB_CHANNEL_NAME_BYTES - 1] = '\0';
            ++count;
        }
    }
    fclose(f);
    return count;
}

OrbChannelInfo* DLLInfo(int16_t* count) {
    char names[MAX_INPUTS][ORB_CHANNEL_NAME_BYTES];
    const int inputs = read_header(names);
    memset(table, 0, sizeof table);
    for (int i = 0; i < inputs; ++i) {
        memcpy(table[i].name, names[i], ORB_CHANNEL_NAME_BYTES);
        table[i].number = (int16_t)i;
    }
    for (int i = 0; i < OUTPUTS; ++i) {
        snprintf(table[inputs + i].name, ORB_CHANNEL_NAME_BYTES, "out%d", i + 1);
        table[inputs + i].number = (int16_t)(FIRST_OUTPUT + i);
    }
    *count = (int16_t)(inputs + OUTPUTS);
    return table;
}

/* Reads the rows of the input file; the header gives the columns. */
static int load_input(void) {
    char names[MAX_INPUTS][ORB_CHANNEL_NAME_BYTES];
    csv.columns = read_header(names);
    csv.rows = 0;
    memset(csv.cursor, 0, sizeof csv.cursor);
    FILE* f = fopen(input_path(), "r");
    if (!f) {
        return 1; /* no inputs: the output channels still work */
    }
    char line[MAX_LINE];
    long capacity = 0;
    int header = 1;
    while (fgets(line, sizeof line, f)) {
        if (header) {
            header = 0;
            continue;
        }
        trim_line(line);
        if (line[0] == '\0') {
            continue;
        }
        if (csv.rows == capacity) {
            capacity = capacity ? capacity * 2 : 256;
            double* grown =
                realloc(csv.cells, sizeof(double) * (size_t)(capacity * csv.columns + 1));
            if (!grown) {
                fclose(f);
                return 0;
            }
            csv.cells = grown;
        }
        char* cursor = line;
        for (int c = 0; c < csv.columns; ++c) {
            char* end = cursor;
            const double value = strtod(cursor, &end);
            csv.cells[csv.rows * csv.columns + c] = end == cursor ? 0.0 : value;
            cursor = end + strcspn(end, ",;");
            if (*cursor) {
                ++cursor;
            }
        }
        ++csv.rows;
    }
    fclose(f);
    return 1;
}

/* A new output row with nothing written; 0 when memory ran out. */
static int start_output_row(void) {
    if (csv.out_rows == csv.out_capacity) {
        const long capacity = csv.out_capacity ? csv.out_capacity * 2 : 256;
        double* grown = realloc(csv.out_cells, sizeof(double) * (size_t)(capacity * OUTPUTS));
        if (!grown) {
            return 0;
        }
        csv.out_cells = grown;
        csv.out_capacity = capacity;
    }
    for (int i = 0; i < OUTPUTS; ++i) {
        csv.out_cells[csv.out_rows * OUTPUTS + i] = NAN;
    }
    ++csv.out_rows;
    return 1;
}

static void write_output(void) {
    int any = 0;
    for (int i = 0; i < OUTPUTS; ++i) {
        any |= csv.out_used[i];
    }
    if (!any) {
        return;
    }
    FILE* f = fopen(output_path(), "w");
    if (!f) {
        return;
    }
    const char* separator = "";
    for (int i = 0; i < OUTPUTS; ++i) {
        if (csv.out_used[i]) {
            fprintf(f, "%sout%d", separator, i + 1);
            separator = ",";
        }
    }
    fputc('\n', f);
    for (long r = 0; r < csv.out_rows; ++r) {
        separator = "";
        for (int i = 0; i < OUTPUTS; ++i) {
            if (!csv.out_used[i]) {
                continue;
            }
            const double value = csv.out_cells[r * OUTPUTS + i];
            if (value == value) {
                fprintf(f, "%s%.6g", separator, value);
            } else {
                fputs(separator, f);
            }
            separator = ",";
        }
        fputc('\n', f);
    }
    fclose(f);
}

static void release(void) {
    free(csv.cells);
    free(csv.out_cells);
    memset(&csv, 0, sizeof csv);
}

int16_t DLLOpen(int16_t channel) {
    if (csv.open_channels == 0) {
        release();
        if (!load_input()) {
            release();
            return 0;
        }
    }
    const int input = channel >= 0 && channel < csv.columns;
    const int output = channel >= FIRST_OUTPUT && channel < FIRST_OUTPUT + OUTPUTS;
    if (!input && !output) {
        if (csv.open_channels == 0) {
            release();
        }
        return 0;
    }
    ++csv.open_channels;
    return 1;
}

void DLLClose(int16_t channel) {
    (void)channel;
    if (csv.open_channels > 0 && --csv.open_channels == 0) {
        write_output();
        release();
    }
}

int16_t DLLRead(int16_t channel, double* value) {
    if (channel < 0 || channel >= csv.columns || csv.cursor[channel] >= csv.rows) {
        return 0;
    }
    *value = csv.cells[csv.cursor[channel]++ * csv.columns + channel];
    return 1;
}

int16_t DLLWrite(int16_t channel, double value) {
    const int i = channel - FIRST_OUTPUT;
    if (i < 0 || i >= OUTPUTS) {
        return 0;
    }
    double* row = csv.out_rows ? &csv.out_cells[(csv.out_rows - 1) * OUTPUTS] : NULL;
    if (!row || row[i] == row[i]) {
        if (!start_output_row()) {
            return 0;
        }
        row = &csv.out_cells[(csv.out_rows - 1) * OUTPUTS];
    }
    row[i] = value;
    csv.out_used[i] = 1;
    return 1;
}
