#!/usr/bin/env bash
# charcircuits_folder.sh BIN DIR: makes DIR a program folder for the circuit
# page's by-eye script: a copy of the build's BIN folder whose library holds
# a diode circuit (project, two-part sheet, runnable netlist, model) in the
# store, then prints the command that opens the page on it.
set -euo pipefail
bin=$1
dir=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
cp -r "$bin"/. "$dir"/
circuit="$dir/Library/Sim/Oculon/diode"
mkdir -p "$circuit"
cat >"$circuit/diode.PrjPcb" <<'PRJ'
[Document1]
DocumentPath=diode.SchDoc
[Document2]
DocumentPath=diode.nsx
[OptionSet1]
Kind=KestraNetlist
Parameters=OPTION_SpiceRefNode=GND
PRJ
# A body, two pins of each part at the same places, the anode on N2.
cat >"$circuit/diode.SchDoc" <<'SCH'
Component
Designator=D1
CurrentPartId=1
PartCount=2
Rectangle
X=-40
Y=-10
CornerX=0
CornerY=30
Pin
Designator=1
Name=A
OwnerPartId=1
X=0
Y=0
Length=20
Pin
Designator=2
Name=K
OwnerPartId=1
X=0
Y=20
Length=20
Pin
Designator=1
Name=ANODE
OwnerPartId=2
X=0
Y=0
Length=20
Pin
Designator=2
Name=CATHODE
OwnerPartId=2
X=0
Y=20
Length=20
Implementation
ModelName=D1N4148
ModelType=SIM
IsCurrent=True
PortMap=(1:1),(2:2)
DatafileLink0Entity=D1N4148
DatafileLink0Location=diode.mdl
DatafileLink0Kind=MDL
Parameter
Name=Netlist
Text=@DESIGNATOR %1 %2 @MODEL
Parameter
Name=Spice Prefix
Text=D
NetLabel
X=20
Y=0
Text=N2
PowerObject
X=20
Y=20
Text=GND
SCH
cat >"$circuit/diode.nsx" <<'NSX'
Diode forward current
V1 N2 0 DC 0
D1 N2 0 D1N4148
.DC V1 0 0.9 0.01
*Models and Subcircuits:
.MODEL D1N4148 D(IS=2.52n RS=0.568 N=1.752)
.END
NSX
echo ".MODEL D1N4148 D(IS=2.52n RS=0.568 N=1.752)" >"$circuit/diode.mdl"
# The stored circuit has no pin map yet: the page makes the default one.
cat >"$dir/Library/Sim/Oculon/Oculon.ini" <<'INI'
[CharacteristicCircuit0]
DeviceFunction=
ProjectFileName=diode\diode.PrjPcb
NetlistFileName=diode\diode.nsx
SpicePrefix=D
ModelType=D
Title=Diode forward current
SchFileName=diode.SchDoc
NetlistPinMap=
NetlistTemplate=@DESIGNATOR %1 %2 @MODEL
ReplaceComponent=D1
INI
cp "$here/charcircuits.script" "$dir/charcircuits.script"
# The page's layout as a first opening has it; each run leaves its own here.
mkdir -p "$dir/prefs/SIM"
printf '[CharCircuitPrefPage]\nSplitterLeft=200\nSymbolCollapsed=-1\nPreviewCollapsed=0\n' >"$dir/prefs/SIM/Kestra.ini"
echo "cd $dir && ./halvard --show --look 1 --script charcircuits.script"
