<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>fixture</name>
    <message>
        <source>第一</source>
        <translation>First</translation>
    </message>
    <message>
        <source>第 %1 步</source>
        <translation type="unfinished">Step %1</translation>
    </message>
</context>
</TS>
