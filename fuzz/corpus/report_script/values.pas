const A = 'x'#13#10; B = $FF;
var s: String; f: Double;
begin s := A + FloatToStr(1e3 / 7); f := B div 3 * 1.5; Set8087CW(1); end.