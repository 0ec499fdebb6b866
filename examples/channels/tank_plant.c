/* A water tank as a channel plug-in: the plant for the level controller
 * of examples/02-tank.fp, so that the controller runs in a closed loop.
 *
 * A valve on the inflow fills the tank, water leaves through an orifice at
 * the bottom (outflow grows with the square root of the level). Channels:
 *   "level" (0, read)  the level minus the set level, in metres;
 *   "rate"  (1, read)  how fast the level changes, in metres per second;
 *   "valve" (2, write) how fast to move the valve, as a fraction of its
 *                      travel per second.
 * Every write of "valve" is one step of the simulation: the valve moves
 * and the level is integrated over STEP_SECONDS. The first channel opened
 * after all were closed starts the tank empty with the valve shut. */

#include <math.h>
#include <string.h>

#include "channels/orbweaver_channel.h"

enum { CH_LEVEL = 0, CH_RATE = 1, CH_VALVE = 2, CHANNELS = 3 };

#define STEP_SECONDS 0.5
#define SET_LEVEL 1.0    /* m */
#define TANK_HEIGHT 2.0  /* m: the water spills over above it */
#define TANK_AREA 1.0    /* m^2 */
#define INFLOW_OPEN 0.05 /* m^3/s through the open valve */
#define ORIFICE 0.025    /* m^3/s at a level of one metre */

static struct {
    int open_channels;
    double level; /* m */
    double rate;  /* m/s over the last step */
    double valve; /* 0 shut .. 1 open */
} tank;

static OrbChannelInfo table[CHANNELS];

OrbChannelInfo* DLLInfo(int16_t* count) {
    static const char* const names[CHANNELS] = {"level", "rate", "valve"};
    for (int i = 0; i < CHANNELS; ++i) {
        memset(&table[i], 0, sizeof table[i]);
        strncpy(table[i].name, names[i], sizeof table[i].name - 1);
        table[i].number = (int16_t)i;
    }
    *count = CHANNELS;
    return table;
}

int16_t DLLOpen(int16_t channel) {
    if (channel < 0 || channel >= CHANNELS) {
        return 0;
    }
    if (tank.open_channels++ == 0) {
        tank.level = 0.0;
        tank.rate = 0.0;
        tank.valve = 0.0;
    }
    return 1;
}

void DLLClose(int16_t channel) {
    (void)channel;
    if (tank.open_channels > 0) {
        --tank.open_channels;
    }
}

int16_t DLLRead(int16_t channel, double* value) {
    switch (channel) {
        case CH_LEVEL:
            *value = tank.level - SET_LEVEL;
            return 1;
        case CH_RATE:
            *value = tank.rate;
            return 1;
        default:
            return 0;
    }
}

static double clamp(double value, double low, double high) {
    return value < low ? low : value > high ? high : value;
}

int16_t DLLWrite(int16_t channel, double value) {
    if (channel != CH_VALVE || !isfinite(value)) {
        return 0;
    }
    tank.valve = clamp(tank.valve + value * STEP_SECONDS, 0.0, 1.0);
    const double inflow = INFLOW_OPEN * tank.valve;
    const double outflow = ORIFICE * sqrt(tank.level);
    const double before = tank.level;
    tank.level = clamp(before + (inflow - outflow) * STEP_SECONDS / TANK_AREA, 0.0, TANK_HEIGHT);
    tank.rate = (tank.level - before) / STEP_SECONDS;
    return 1;
}
