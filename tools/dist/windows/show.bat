@echo off
rem Plays varnok, tessel0 and tessel4 in order, from this folder, where their data is.
cd /d "%~dp0"
varnok.exe
tessel0.exe
tessel4.exe
