Version=2
[Header]
Description=Short
ListType=Mus
StartTime=Every
StartDay=Monday
StartMode=3
StopType=Checker

[Files]
Path=a.mp3
Title=A
Time=00:01:00
