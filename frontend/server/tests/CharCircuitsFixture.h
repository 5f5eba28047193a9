#pragma once
// The diode circuit the characteristic-circuit page tests point rows at.

// The placeholder D1: anode on net N2, cathode on ground, a third pin the
// port map leaves unconnected; a resistor beside it.
inline const char* const kCharCircuitsSheet =
    "Component\nDesignator=D1\n"
    "Pin\nDesignator=1\nName=A\nX=0\nY=0\nLength=10\n"
    "Pin\nDesignator=2\nName=K\nX=0\nY=20\nLength=10\n"
    "Pin\nDesignator=3\nName=T\nX=0\nY=40\nLength=10\n"
    "Implementation\nModelName=D1N4148\nModelType=SIM\nIsCurrent=True\nPortMap=(1:1),(2:2),(3:NC)\n"
    "DatafileLink0Entity=D1N4148\nDatafileLink0Location=diode.mdl\nDatafileLink0Kind=MDL\n"
    "Parameter\nName=Netlist\nText=@DESIGNATOR %1 %2 @MODEL\n"
    "Parameter\nName=Spice Prefix\nText=D\n"
    "Component\nDesignator=R1\n"
    "Pin\nDesignator=1\nName=1\nX=100\nY=0\nLength=10\n"
    "Implementation\nModelName=RES\nModelType=SIM\nIsCurrent=True\nPortMap=(1:1)\n"
    "Parameter\nName=Netlist\nText=@DESIGNATOR %1 0 1k\n"
    "Parameter\nName=Spice Prefix\nText=R\n"
    "NetLabel\nX=10\nY=0\nText=N2\n"
    "PowerObject\nX=10\nY=20\nText=GND\n";
