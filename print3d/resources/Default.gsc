[INITIALIZATIONSCRIPT]
(G10 L100 Px = Tool Description)
(G10 L10 Px = Tool Offsets)
(TxM16 = Declare Tool in Spindle)
(tlb FilePath = Load tool Table)
(Velocities and Accelerations are Per Second)
(G15 = Set Axis Accelerations)
(G15.1 = Set Axis Velocities)
(G15.3 = Set Axis Soft Limit Minimum)
(G15.4 = Set Axis Soft Limit Maximum)
(G15.5 = Set Axis Steps per MM)
G20 (Set Units to Inch for the following Commands)
(tbl C:\Users\Test\Documents\QUANDEL\Machines\default.tbl)
T1 M16
G15 X100 Y100 Z20 A20 B20 C20 (set axis Accelerations)
G15.1 X4 Y4 Z4 A.25 B.25 C2 (set axis Velocities)
G15.3 X-10 Y-10 Z0.0 A-.25 B-.25 C0  (set axis Soft Lim Min)
G15.4 X20 Y15 Z10 A1000 B1000 C0 (set axis Soft Lim Max)
G15.5 X-5080.01 Y-5080.01 Z10160.02 A5434 B5434 C100.0 (set axis Steps/Inch)
(M10 P[512 + 256 + 0] )
(set input polarities, Cycle Start NO 512, Probe NO 256)
M5
G20

[HOME0]
(M10 Pxx = Set Input Polarities)
(G15.6 = Set Stop Switch Mask)
G15.6 X8 (Stop At Limit Switch)
G20
G1 X-100.0 F10
G4 P1
G66 X-1.0
G15.6 X0
G0 X0

[HOME1]
(M10 Pxx = Set Input Polarities)
(G15.6 = Set Stop Switch Mask)
G15.6 Y8 (Stop At Limit Switch)
G20
G1 Y-10000.0 F10
G66 Y-1.0
G15.6 Y0
G0 Y0

[HOME2]
(M10 Pxx = Set Input Polarities)
(G15.6 = Set Stop Switch Mask)
G15.6 X0 Y0 Z128 A0 B0 C0(Stop At Limit Switch)
G20
G1 Z10.0 F20
G15.6 X0 Y0 Z0 A0 B0 C0
G66 Z3.2
G0 Z2.75

[HOME3]
(M10 Pxx = Set Input Polarities)
(G15.6 = Set Stop Switch Mask)
G15.6 A8 (Stop At Limit Switch)
G20
G1 A-10000.0 F10
G66 A-1.0
G15.6 A0
G0 A0

[HOMEALL]
(M10 Pxx = Set Input Polarities)
(G15.6 = Set Stop Switch Mask)
G20
G15.6 X256 (Stop At Limit Switch)
G1 X-1000.0 F10
G66 X0
G15.6 X0
G0 X3.000
G66 X0
G15.6 Y256 (Stop At Limit Switch)
G1 Y-1000.0 F10
G66 Y0
G15.6 Y0
G0 Y1.000
G66 Y0

G15.6 Z256 (Stop At Homing Switch)
G1 Z1000.0 F10 (Move Towards Homing Switch at 10 IPM)
G66 Z0.0 (Set Z Coordinate = 0.0)
G15.6 Z0 (Turn Off Switch Sensing)
G0 Z-0.125  (Back Off Homing Switch by moving Z down -.125)
G15.6 Z256 (Stop At Homing Switch)
G1 Z1000.0 F1 (Move Towards Homing Switch at 1 IPM)
G66 Z0.0 (Set Z Coord = 0.0)
G15.6 Z0 (Turn Off Switch Sensing for Z axis)
G0 Z-8.858 (Move Most of the way down at Rapid rate)
G1 Z-9.858 F10 (Move To Final Z Position at F10)
G66 Z0  (Set Z=0 right at the table)
G15.6 X0 Y0 Z0 A0 B0 
G0 Z0
G66 A0.0 B0.0
G1 Z2.0 F50 (move Up a couple inches off the table)


