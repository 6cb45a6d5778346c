#pragma once

// Our fixture skin: one template with every view kind, templates built into
// views, loops and sub-controllers, and the toolkit's own dialogs. The
// bitmap "pix" is given pixels by the tests ("strip" and "strip2" cut it
// into frames).
inline const char kFixtureSkin[] = R"(<skin>
<resources>
 <bitmap name="pix" path="pix.png"/>
 <filmstrip name="strip" path="pix" framecount="2"/>
 <filmstrip name="strip2" path="pix" framecount="4"/>
</resources>
<scripts><script name="draw">port.moveTo(0, 0);
</script></scripts>
<template name="box" size="0,0,200,100" title="Box"><view name="inside" title="inside" size="5,5,20,20"/></template>
<template name="base" size="0,0,60,40"/>
<template name="ext" size="0,0,30,40"/>
<template name="allviews" size="0,0,640,480" title="All Views" style="dialogstyle|noframe" buttons="ok|cancel">
 <separated style="vertical" min-topleft="10" min-bottomright="12">
  <view name="sepA" size="0,0,10,10"/>
  <view name="sepB" size="0,12,10,22"/>
 </separated>
 <view name="plain" size="10,30,40,50" title="Plain"/>
 <control name="ctl" class="TestControl" size="10,60,40,80"/>
 <align name="al" size="50,10,90,30" style="right|bottom"/>
 <alternative name="alt" size="50,40,90,60" style="resizeToChild"/>
 <button name="btn" size="100,10,80,20" title="Push"/>
 <helpbutton name="help" size="100,40,80,20" title="Help" locator="index"/>
 <switch name="sw" size="190,10,20,20"/>
 <switch name="swbits" size="190,40,8,8" bitmap="strip"/>
 <switch name="swtext" size="190,70,60,30" title="Go" style="onoff|rollover" just="left" offset="2,3"/>
 <checkbox name="cb" size="260,10,100,16" title="Check"/>
 <radiobutton name="rb" size="260,30,100,16" title="Radio"/>
 <radiogroup name="rg" size="260,50,100,60" align="vert" spacing="4">
  <radiobutton name="rg" size="0,0,90,20" title="One"/>
  <radiobutton name="rg" size="0,0,90,30" title="Two"/>
 </radiogroup>
 <scrollbar name="sb" size="370,10,16,100" style="vertical"/>
 <slider name="sl" size="400,10,100,16" style="horizontal|jump"/>
 <knob name="kn" size="400,40,30,30" style="showvalue"/>
 <knob name="knstrip" bitmap="strip"/>
 <text name="tx" size="10,120,80,16" style="border" just="right" units="ms" displaywidth="30"/>
 <edit name="ed" size="100,120,80,16" style="border|immediate"/>
 <valuebox name="vb" size="190,120,60,16" style="popup-slider"/>
 <rationalbox name="rat" size="260,120,60,16"/>
 <updownbox name="ud" size="330,120,16,16" style="updown"/>
 <optmenu name="om" size="360,120,80,16" style="border" popup-size="1,2,3,4"/>
 <opttoggle name="ot" size="450,120,80,16"/>
 <bitmaptext name="bt" size="540,120,80,16" style="border|rotate-180" bitmapfont="nofont"/>
 <image name="img" size="10,150,8,16" bitmap="pix" style="scale|keepaspect"/>
 <label name="lb" size="30,150,80,16" title="Label" just="center" style="autowidth"/>
 <textview name="tv" size="120,150,80,30" title="Some text" just="center|wordwrap"/>
 <expandable name="exp" size="210,150,80,30" style="title|start-expand" expandtemplate="box" id="e1"/>
 <rowcol name="rcx" size="300,150,80,30" style="vertical|equalsize" spacing="1,2,3,4" rowheight="18"/>
 <rack name="rk" size="390,150,80,30" spacing="2,2,0,0"/>
 <bitmapscale name="bs" size="480,150,8,16" bitmap="strip" background="strip2" segmentsize="3" offset="1,1"/>
 <bitmapdisplay name="bd" size="500,150,8,16" bitmap="strip" style="inactive-dimmed"/>
 <decor name="dc" size="520,150,80,30" style="framerect" bgcolor="#102030" title="Frame"/>
 <multipane name="mp" size="10,190,80,30" style="hideFrame" tabwidth="40"/>
 <listbox name="lbx" size="100,190,80,60" style="vscroll|hlines|select"/>
 <progressbar name="pb" size="190,190,80,16" style="border|animated" title="Busy"/>
 <bitmapradiobutton name="brb" size="280,190,80,16" title="Bitmap radio"/>
 <graphics name="gfx" size="370,190,40,40" script="draw"/>
 <a name="link" size="420,190,60,16" href="mailto:me@example.org" title="%url"/>
 <customview name="cv" size="490,190,60,40" spacing="1,2,3,4"/>
 <scrolldisplay name="sd" size="560,190,60,16" step="2" distance="#10" rate="#96"/>
 <texteditor name="te" size="10,260,80,40" style="border|wordwrap" bgcolor="#FFFFFF"/>
 <pathselector name="ps" size="100,260,80,20" style="dirs-only"/>
 <matrix name="mx" size="190,260,80,40" style="vscroll">
  <columns style="move|size" autosave="cols"><column name="c1" title="First" width="40" style="bitmap|edit" bitmap="pix"/></columns>
 </matrix>
 <extensible name="xt" size="280,260,60,40" style="right|separator|remember-ext" base="base" extension="ext"/>
 <hoverpad name="hp" size="350,260,30,30" style="hesitate"/>
 <sizehandle name="sh" size="620,460,16,16"/>
</template>
<template name="flow" size="0,0,400,300">
 <controller name="nosuch"><view name="lost" title="lost" size="0,0,5,5"/></controller>
 <controller name="sub"><switch name="subvalue" size="0,0,10,10"/></controller>
 <view name="box" size="30,40,0,0"/>
 <for variable="$i" range="0,3" offset="0,20" condition="ok$i" style="failspace">
  <view name="row$i" title="row$i" size="100,0,10,10"/>
 </for>
 <for variable="$j" range="0,3" offset="0,20" condition="ok$j" style="failskip">
  <view name="col$j" title="col$j" size="200,0,10,10"/>
 </for>
 <for variable="$k" range="0,3" offset="0,20" condition="ok$k">
  <view name="stop$k" title="stop$k" size="300,0,10,10"/>
 </for>
</template>
<template name="self" size="0,0,50,50"><view name="self" size="0,0,10,10"/></template>
<template name="CommonDialog" title="Question" style="dialogstyle" buttons="ok|cancel">
 <label name="prompt" size="10,10,200,20"/>
 <edit name="userinput" size="10,40,200,20" style="border"/>
</template>
<template name="ProgressDialog" style="dialogstyle">
 <text name="info" size="10,10,300,16"/>
 <progressbar name="progress" size="10,30,300,16"/>
 <button name="abort" size="220,60,90,20" title="Abort"/>
</template>
<template name="FindTextDialog" size="50,50,320,90" title="Find" style="panelstyle|rememberpos">
 <font name="label"><control name="findText" class="combobox" size="10,10,200,20" style="border|always-notify|no-navigation" just="left"/></font>
 <checkbox name="matchCase" title="Match case" size="10,40,10,20" attach="left"/>
 <checkbox name="matchWholeWord" title="Match whole word" size="10,60,10,20" attach="left"/>
 <button name="findNext" title="Find Next" size="230,10,80,scheme.buttonheight" attach="left"/>
 <button name="close" title="Close" size="230,findNext.bottom+5,80,scheme.buttonheight" attach="left"/>
</template>
<template name="PopupSliderHorizontal" size="0,0,150,24" style="skinstyle">
 <slider name="popupSlider" size="4,4,142,16" style="horizontal"/>
</template>
<template name="PopupSliderVertical" size="0,0,24,150" style="skinstyle">
 <slider name="popupSlider" size="4,4,16,142" style="vertical"/>
</template>
<template name="askCancel" size="0,0,120,40" title="Only Cancel" buttons="cancel">
 <label name="note" title="Sure?" size="10,10,100,20"/>
</template>
<template name="askOk" size="0,0,120,40" title="Confirm" buttons="ok|cancel">
 <label name="note" title="Sure?" size="10,10,100,20"/>
</template>
</skin>
)";
