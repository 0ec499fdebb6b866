/* A channel library for the tests, built in several variants: each
 * CHAN_NO_<NAME> leaves one entry point out. It offers the channels
 * "offen" (1), "zu" (0, which DLLOpen refuses), "doppelt" twice (7 and 8)
 * and a name of 40 letters without a terminator (9), and records every
 * call in a probe the tests look up. CHAN_CRASH_AT, CHAN_HANG_AT and
 * CHAN_FAIL_AT make the read of that number (from 1) crash, never return
 * or answer 0. */

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "channels/orbweaver_channel.h"

typedef struct ChanProbe {
    int opens;
    int closes;
    int reads;
    int writes;
    int16_t last_channel;
    double next_read; /* what DLLRead answers */
    int16_t read_ok;  /* DLLRead's result */
    int16_t write_ok; /* DLLWrite's result */
    double last_write;
} ChanProbe;

static ChanProbe probe = {0, 0, 0, 0, -1, 0.0, 1, 1, 0.0};

ORB_CHANNEL_EXPORT ChanProbe* chan_probe(void) {
    return &probe;
}

#ifndef CHAN_NO_INFO
static OrbChannelInfo table[5];

OrbChannelInfo* DLLInfo(int16_t* count) {
    memset(table, 0, sizeof table);
    strcpy(table[0].name, "offen");
    table[0].number = 1;
    strcpy(table[1].name, "zu");
    table[1].number = 0;
    strcpy(table[2].name, "doppelt");
    table[2].number = 7;
    strcpy(table[3].name, "doppelt");
    table[3].number = 8;
    /* Bytes the system does not read: a name must end at its field. */
    memset(table[3].reserved, 'x', sizeof table[3].reserved);
    memset(table[4].name, 'a', sizeof table[4].name);
    table[4].number = 9;
    memset(table[4].reserved, 'x', sizeof table[4].reserved);
    *count = 5;
    return table;
}
#endif

#ifndef CHAN_NO_OPEN
int16_t DLLOpen(int16_t channel) {
    probe.last_channel = channel;
    if (channel != 0) {
        ++probe.opens; /* channels open */
    }
    return channel;
}
#endif

#ifndef CHAN_NO_CLOSE
void DLLClose(int16_t channel) {
    ++probe.closes;
    probe.last_channel = channel;
}
#endif

#ifndef CHAN_NO_READ
int16_t DLLRead(int16_t channel, double* value) {
    ++probe.reads;
#ifdef CHAN_CRASH_AT
    if (probe.reads == CHAN_CRASH_AT) {
        raise(SIGSEGV);
    }
#endif
#ifdef CHAN_HANG_AT
    while (probe.reads == CHAN_HANG_AT) {
        pause();
    }
#endif
#ifdef CHAN_FAIL_AT
    if (probe.reads >= CHAN_FAIL_AT) {
        return 0;
    }
#endif
    probe.last_channel = channel;
    *value = probe.next_read;
    return probe.read_ok;
}
#endif

#ifndef CHAN_NO_WRITE
int16_t DLLWrite(int16_t channel, double value) {
    ++probe.writes;
    probe.last_channel = channel;
    probe.last_write = value;
    return probe.write_ok;
}
#endif
