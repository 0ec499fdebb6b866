/* The contract between Orbweaver and a channel plug-in.
 *
 * A channel plug-in is a shared object that the user registers in
 * "DLL Verwaltung". It names its channels in a table and opens, reads,
 * writes and closes them. Include this header (plain C or C++) and export
 * the functions below with C linkage; build with -fPIC -shared.
 *
 * Which functions a plug-in must export:
 *   DLLInfo              for the channel list of "Datenquelle" (without it
 *                        the list stays empty);
 *   DLLOpen and DLLClose always;
 *   DLLRead or DLLWrite  at least one: a plug-in may offer only reading or
 *                        only writing. A variable whose direction the
 *                        plug-in does not offer cannot start a run.
 *
 * When the functions are called, during a run of the simulator:
 *   - at the start, DLLOpen(channel) once for every variable assigned to
 *     one of the plug-in's channels (several variables may share one
 *     plug-in; the library is loaded once per variable, so its global
 *     state is shared by them);
 *   - in every step, DLLRead for each input variable before the step, then
 *     DLLWrite for each output variable after it, each in project order;
 *   - at the end, DLLClose(channel) once for each channel opened, then the
 *     library is unloaded.
 * Everything runs on one thread; no call overlaps another.
 *
 * Values are in the variable's own units (between its lower and upper
 * bound); a value read outside them is clamped to the nearest bound, a
 * value that is no finite number stops the run.
 */
#ifndef ORBWEAVER_CHANNEL_H
#define ORBWEAVER_CHANNEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORB_CHANNEL_NAME_BYTES 40

/* One record of the channel table: 48 bytes, kept by the plug-in. */
typedef struct OrbChannelInfo {
    /* The name shown to the user, UTF-8, zero-terminated unless it fills
     * all 40 bytes. */
    char name[ORB_CHANNEL_NAME_BYTES];
    /* The number passed to DLLOpen, DLLRead, DLLWrite and DLLClose. */
    int16_t number;
    /* Not read by Orbweaver; free for the plug-in. */
    char reserved[6];
} OrbChannelInfo;

#if defined(__GNUC__)
#define ORB_CHANNEL_EXPORT __attribute__((visibility("default")))
#else
#define ORB_CHANNEL_EXPORT
#endif

/* Stores the number of channels in *count and returns the table of that
 * many records. The table must stay valid until the library is unloaded;
 * Orbweaver copies what it needs and never frees it. */
ORB_CHANNEL_EXPORT OrbChannelInfo* DLLInfo(int16_t* count);

/* Opens a channel of the table. Non-zero: the channel is open; zero: it
 * cannot be opened (the run does not start). */
ORB_CHANNEL_EXPORT int16_t DLLOpen(int16_t channel);

/* Closes a channel opened with DLLOpen. */
ORB_CHANNEL_EXPORT void DLLClose(int16_t channel);

/* Reads the channel's current value into *value. Non-zero: success; zero
 * stops the run. */
ORB_CHANNEL_EXPORT int16_t DLLRead(int16_t channel, double* value);

/* Writes a value to the channel. Non-zero: success; zero stops the run. */
ORB_CHANNEL_EXPORT int16_t DLLWrite(int16_t channel, double value);

/* The types of the entry points, as Orbweaver looks them up. */
typedef OrbChannelInfo* (*OrbDllInfoProc)(int16_t* count);
typedef int16_t (*OrbDllOpenProc)(int16_t channel);
typedef void (*OrbDllCloseProc)(int16_t channel);
typedef int16_t (*OrbDllReadProc)(int16_t channel, double* value);
typedef int16_t (*OrbDllWriteProc)(int16_t channel, double value);

#ifdef __cplusplus
}
#endif

#endif
