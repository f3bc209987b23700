/* A plain C11 host: includes the interface header, loads libdiz.so and reads
 * the records with their fixed layouts. Exits non-zero on any mismatch. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "diz.h"

/* Counts failed checks; main turns any failure into exit status 1. */
static int failures = 0;

/* Prints the file, the line and the failed condition, then carries on, so one run lists every
   mismatch; the do-while makes the macro a single statement even after an unbraced if. */
#define EXPECT(cond)                                                                                         \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            fprintf(stderr, "%s:%d: expected %s\n", __FILE__, __LINE__, #cond);                              \
            ++failures;                                                                                      \
        }                                                                                                    \
    } while (0)

int main(void) {
    /* Sizes and offsets pin the record layouts a C caller compiles against; a mismatch means C
       code and the library would read fields at different places. */
    EXPECT(sizeof(TCNCPosition) == 48);
    EXPECT(sizeof(TConfigurationStructure) == 568);
    EXPECT(sizeof(THardwareStatusStructure) == 912);
    EXPECT(sizeof(TInterpStatusStructure) == 1376);
    EXPECT(sizeof(TCNCTool) == 616);
    EXPECT(sizeof(TNMLCommandRecord) == 720);
    EXPECT(offsetof(TInterpStatusStructure, FeedRate) == 84);
    EXPECT(offsetof(TCNCTool, XOffset) == 36);
    EXPECT(offsetof(THardwareStatusStructure, StatMessage) == 400);

    /* Before DIZInit every export reports "API not Inited". */
    THardwareStatusStructure status;
    memset(&status, 0, sizeof status);
    EXPECT(DIZGetHardwareStatus(&status) == DIZ_RESULT_API_NOT_INITED);

    EXPECT(DIZInit() == 0);

    TConfigurationStructure config;
    memset(&config, 0, sizeof config);
    /* Only three axes are filled; the rest stay zero from the memset. */
    config.NumberOfAxes = 3;
    for (int i = 0; i < 3; ++i) {
        config.StepsPerMM[i] = 200;
        config.MaxVelocityMM[i] = 50;
        config.MaxAccelerationMM[i] = 500;
        config.MaxAccelerationMMJog[i] = 250;
        config.SoftLimMaxMM[i] = 300;
    }
    EXPECT(CNCAPIInit(&config) == 0);

    TConfigurationStructure back;
    memset(&back, 0, sizeof back);
    /* Reading back into a separately zeroed record shows that the values come from the library and
       not from config. */
    EXPECT(CNCAPIGetConfiguration(&back) == 0);
    EXPECT(back.NumberOfAxes == 3);
    EXPECT(back.StepsPerMM[2] == 200);
    EXPECT(back.SoftLimMaxMM[1] == 300);

    memset(&status, 0, sizeof status);
    EXPECT(DIZGetHardwareStatus(&status) == 0);
    EXPECT(status.ErrorNumber == 0);
    EXPECT(status.IsConnected == 0);

    TNMLCommandRecord cmd;
    /* Filled with 0xAB rather than 0, so the zero checks below pass only if the call writes
       DataRef and MsgRef. */
    memset(&cmd, 0xAB, sizeof cmd);
    EXPECT(DIZGetLastNMLCommand(&cmd) == 0);
    EXPECT(cmd.DataRef == 0 && cmd.Generic.MsgRef == 0);

    /* Prints only on success; each failure was already reported on stderr. */
    if (failures == 0) printf("C host: libdiz.so loaded and answered\n");
    return failures == 0 ? 0 : 1;
}
