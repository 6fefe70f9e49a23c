[playlist]
File1=D:\a.mp3
Title1=A
Length1=185
File2=b.mp3
NumberOfEntries=2
Version=2
