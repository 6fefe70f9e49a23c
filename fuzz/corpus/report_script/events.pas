var X: Integer;
procedure S(Sender: TfrxComponent); begin X := 0; Report.Variables['v'] := 'a'; end;
procedure P(Sender: TfrxComponent); begin Inc(X); end;
procedure B(Sender: TfrxComponent); begin Data.Visible := <File."AB"> <> 0; Data.Height := 20 + X mod 3; end;
procedure D; begin X := X + Length(<File."A">); end;
procedure M(Sender: TfrxComponent);
var i: Integer;
begin
  case X mod 4 of 0: Memo1.Color := clRed; 1..2: Memo1.Font.Style := [fsBold, fsItalic]; else Memo1.Frame.Typ := [ftLeft]; end;
  for i := 3 downto 1 do if i = 2 then continue else Memo2.Text := Memo2.Text + Copy('abc', i, 1);
  repeat Dec(i) until (i < -2) or not True xor False;
  TfrxMemoView(Sender).Visible := Echo(X) mod 2 = 0;
end;
function F(N: Integer): String; begin if N > 3 then exit; Result := IntToStr(N) + F(N + 1); end;
begin
  while X < 10 do Inc(X, 2); { comment } (* other *) // line
end.