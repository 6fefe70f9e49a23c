/*
 * Holds the SQL that builds a database whose `Setting` row reads 'basoran' and '3.1.0', and the
 * two patches that bring older tables towards the same layout. Nothing here touches a server: each
 * script is a constant text, cut into lines once when the single module object is built, and
 * callers take the lines from that object and run them. The full script already contains what both
 * patches add, so a new database needs neither of them. A change of the layout therefore has to be
 * made twice, in the full script and in a patch, or new and upgraded databases drift apart.
 */
#include "database/Module_Basoran_DB.h"

#include <QString>

namespace {

const char *const CreateScript = R"sql(/*!40101 SET NAMES utf8 */;
/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;

CREATE TABLE `Setting` (
  `DB_Type` varchar(32) DEFAULT NULL,
  `DB_Version` varchar(16) DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8;
INSERT INTO `Setting` (`DB_Type`, `DB_Version`) VALUES ('basoran', '3.1.0');

CREATE TABLE `Album` (
  `Album_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Album_Name` varchar(255) DEFAULT NULL,
  `Artist_Id` int(11) DEFAULT NULL,
  PRIMARY KEY (`Album_Id`),
  KEY `AlbumName` (`Album_Name`(10)) USING BTREE
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Artist` (
  `Artist_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Artist_Name` varchar(255) DEFAULT NULL,
  `Sex_Id` int(11) DEFAULT NULL,
  `Country_Id` int(11) DEFAULT NULL,
  `Artist_Comment` varchar(511) DEFAULT NULL,
  PRIMARY KEY (`Artist_Id`),
  KEY `ArtistName` (`Artist_Name`(10)) USING BTREE,
  KEY `Fk_Artist_Sex_Id` (`Sex_Id`),
  KEY `Fk_Artist_Country_Id` (`Country_Id`),
  CONSTRAINT `Fk_Artist_Sex_Id` FOREIGN KEY (`Sex_Id`) REFERENCES `Sex` (`Sex_Id`),
  CONSTRAINT `Fk_Artist_Country_Id` FOREIGN KEY (`Country_Id`) REFERENCES `Country` (`Country_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Composer` (
  `Composer_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Composer_Name` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`Composer_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Country` (
  `Country_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Country_Name` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`Country_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Info` (
  `Info_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Info_Name` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`Info_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Producer` (
  `Producer_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Producer_Name` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`Producer_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `TextAuthor` (
  `TextAuthor_Id` int(11) NOT NULL AUTO_INCREMENT,
  `TextAuthor_Name` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`TextAuthor_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Sex` (
  `Sex_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Sex_Name` varchar(63) DEFAULT NULL,
  PRIMARY KEY (`Sex_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Style` (
  `Style_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Style_Name` varchar(63) DEFAULT NULL,
  PRIMARY KEY (`Style_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Type` (
  `Type_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Type_Name` varchar(63) DEFAULT NULL,
  PRIMARY KEY (`Type_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Mood` (
  `Mood_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Mood_Name` varchar(255) DEFAULT NULL,
  `Mood_Value` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`Mood_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Rate` (
  `Rate_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Rate_Name` varchar(255) DEFAULT NULL,
  `Rate_Value` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`Rate_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Temp` (
  `Temp_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Temp_Name` varchar(255) DEFAULT NULL,
  `Temp_Value` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`Temp_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `Fade` (
  `Fade_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Fade_Name` varchar(255) DEFAULT NULL,
  `Fade_UseFile` int(11) DEFAULT NULL,
  `Fade_Color` int(11) DEFAULT NULL,
  `Fade_Volume` int(11) DEFAULT NULL,
  `Fade_InStart` int(11) DEFAULT NULL,
  `Fade_InLength` int(11) DEFAULT NULL,
  `Fade_InVolume` int(11) DEFAULT NULL,
  `Fade_OutStart` int(11) DEFAULT NULL,
  `Fade_OutLength` int(11) DEFAULT NULL,
  `Fade_OutVolume` int(11) DEFAULT NULL,
  `Fade_OutMix` int(11) DEFAULT NULL,
  `Fade_StopLength` int(11) DEFAULT NULL,
  `Fade_StopVolume` int(11) DEFAULT NULL,
  `Fade_StopMix` int(11) DEFAULT NULL,
  `Fade_AFSTart` int(11) DEFAULT NULL,
  `Fade_AFVolume` int(11) DEFAULT NULL,
  `Fade_AFLength` int(11) DEFAULT NULL,
  `Fade_AFUse` tinyint(1) DEFAULT NULL,
  `Fade_DeviceNumber` int(11) DEFAULT NULL,
  `Fade_InMix` int(11) DEFAULT NULL,
  `Fade_Personal` tinyint(1) DEFAULT NULL,
  `Fade_NoPlugin` tinyint(1) DEFAULT NULL,
  `Fade_TagFade` tinyint(1) DEFAULT NULL,
  PRIMARY KEY (`Fade_Id`)
) ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=utf8;

CREATE TABLE `File` (
  `File_Id` int(11) NOT NULL AUTO_INCREMENT,
  `File_Name` varchar(255) DEFAULT NULL,
  `File_Path` varchar(255) DEFAULT NULL,
  `File_Time` int(11) DEFAULT NULL,
  `File_UseTime` int(11) DEFAULT NULL,
  `Type_Id` int(11) DEFAULT NULL,
  `File_CD` varchar(255) DEFAULT NULL,
  `File_Track` int(11) DEFAULT NULL,
  `File_Intro_Time` int(11) DEFAULT NULL,
  `File_Outro_Time` int(11) DEFAULT NULL,
  `Fade_Id` int(11) DEFAULT 1,
  `Partition_Id` int(11) DEFAULT NULL,
  `Temp_Id` int(11) DEFAULT NULL,
  `File_Song` varchar(255) DEFAULT NULL,
  `Artist_Id` int(11) DEFAULT NULL,
  `Album_Id` int(11) DEFAULT NULL,
  `File_Year` int(11) DEFAULT NULL,
  `Style_Id` int(11) DEFAULT NULL,
  `Mood_Id` int(11) DEFAULT NULL,
  `Rate_Id` int(11) DEFAULT NULL,
  `Info_Id` int(11) DEFAULT NULL,
  `File_Comment` varchar(511) DEFAULT NULL,
  `Text_File` varchar(255) DEFAULT NULL,
  `File_Size` int(11) DEFAULT NULL,
  `File_Duration` int(11) DEFAULT NULL,
  `File_Channels` tinyint(4) DEFAULT NULL,
  `File_Sample_Rate` int(11) DEFAULT NULL,
  `File_Bitrate` smallint(6) DEFAULT NULL,
  `Composer_Id` int(11) DEFAULT NULL,
  `Text_Author_Id` int(11) DEFAULT NULL,
  `Producer_Id` int(11) DEFAULT NULL,
  `File_Title` varchar(255) DEFAULT NULL,
  `Wave_Form` LONGTEXT DEFAULT NULL,
  `Trim_Start` int(11) DEFAULT NULL,
  `Trim_End` int(11) DEFAULT NULL,
  `Time_Create` DATETIME DEFAULT NULL,
  `Time_Change` DATETIME DEFAULT NULL,
  `File_Time_Change` DATETIME DEFAULT NULL,
  `File_Time_Create` DATETIME DEFAULT NULL,
  PRIMARY KEY (`File_Id`),
  KEY `FileName` (`File_Name`(10)),
  KEY `Filepartition` (`Partition_Id`),
  KEY `Filetitle` (`File_Title`(10)),
  KEY `Filetime` (`File_Time`),
  KEY `Fileintrotime` (`File_Intro_Time`),
  KEY `Fileoutrotime` (`File_Outro_Time`),
  KEY `Fk_File_Type_Id` (`Type_Id`),
  KEY `Fk_File_Fade_Id` (`Fade_Id`),
  KEY `Fk_File_Temp_Id` (`Temp_Id`),
  KEY `Fk_File_Artist_Id` (`Artist_Id`),
  KEY `Fk_File_Album_Id` (`Album_Id`),
  KEY `Fk_File_Style_Id` (`Style_Id`),
  KEY `Fk_File_Mood_Id` (`Mood_Id`),
  KEY `Fk_File_Rate_Id` (`Rate_Id`),
  KEY `Fk_File_Composer_Id` (`Composer_Id`),
  KEY `Fk_File_Text_Author_Id` (`Text_Author_Id`),
  KEY `Fk_File_Producer_Id` (`Producer_Id`),
  KEY `Fk_File_Info_Id` (`Info_Id`),
  CONSTRAINT `Fk_File_Info_Id` FOREIGN KEY (`Info_Id`) REFERENCES `Info` (`Info_Id`),
  CONSTRAINT `Fk_File_Album_Id` FOREIGN KEY (`Album_Id`) REFERENCES `Album` (`Album_Id`),
  CONSTRAINT `Fk_File_Artist_Id` FOREIGN KEY (`Artist_Id`) REFERENCES `Artist` (`Artist_Id`),
  CONSTRAINT `Fk_File_Composer_Id` FOREIGN KEY (`Composer_Id`) REFERENCES `Composer` (`Composer_Id`),
  CONSTRAINT `Fk_File_Fade_Id` FOREIGN KEY (`Fade_Id`) REFERENCES `Fade` (`Fade_Id`),
  CONSTRAINT `Fk_File_Mood_Id` FOREIGN KEY (`Mood_Id`) REFERENCES `Mood` (`Mood_Id`),
  CONSTRAINT `Fk_File_Partition_Id` FOREIGN KEY (`Partition_Id`) REFERENCES `Partition` (`Partition_Id`),
  CONSTRAINT `Fk_File_Rate_Id` FOREIGN KEY (`Rate_Id`) REFERENCES `Rate` (`Rate_Id`),
  CONSTRAINT `Fk_File_Style_Id` FOREIGN KEY (`Style_Id`) REFERENCES `Style` (`Style_Id`),
  CONSTRAINT `Fk_File_Temp_Id` FOREIGN KEY (`Temp_Id`) REFERENCES `Temp` (`Temp_Id`),
  CONSTRAINT `Fk_File_Type_Id` FOREIGN KEY (`Type_Id`) REFERENCES `Type` (`Type_Id`),
  CONSTRAINT `Fk_File_Text_Author_Id` FOREIGN KEY (`Text_Author_Id`) REFERENCES `TextAuthor` (`TextAuthor_Id`),
  CONSTRAINT `Fk_File_Producer` FOREIGN KEY (`Producer_Id`) REFERENCES `Producer` (`Producer_Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

CREATE TABLE `User` (
  `User_Id` bigint(20) unsigned NOT NULL AUTO_INCREMENT,
  `User_Name` varchar(30) NOT NULL,
  `Password` varchar(41) NOT NULL DEFAULT '',
  `Admin` tinyint(1) NOT NULL DEFAULT 1,
  `Allow_Add_Files` tinyint(1) NOT NULL DEFAULT 1,
  `Allow_Delete_Files` tinyint(1) NOT NULL DEFAULT 1,
  `Allow_Edit_Files` tinyint(1) NOT NULL DEFAULT 1,
  `Allow_Add_Objects` tinyint(1) NOT NULL DEFAULT 1,
  `Allow_Delete_Objects` tinyint(1) NOT NULL DEFAULT 1,
  `Allow_Edit_Objects` tinyint(1) NOT NULL DEFAULT 1,
  `Allow_Add_Partitions` tinyint(1) NOT NULL DEFAULT 1,
  `Allow_Delete_Partitions` tinyint(1) NOT NULL DEFAULT 1,
  `Allow_Edit_Partitions` tinyint(1) NOT NULL DEFAULT 1,
  `Allow_Settings` tinyint(1) NOT NULL DEFAULT 1,
  PRIMARY KEY (`User_Id`),
  UNIQUE KEY `User_Id` (`User_Id`),
  UNIQUE KEY `User_X_Name` (`User_Name`)
) ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=utf8;

CREATE TABLE `Partition` (
  `Partition_Id` int(11) NOT NULL AUTO_INCREMENT,
  `Partition_FId` int(11) DEFAULT NULL,
  `Partition_Name` varchar(255) DEFAULT NULL,
  `Partition_Folder` varchar(255) DEFAULT NULL,
  `Partition_Synch` tinyint(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (`Partition_Id`)
) ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=utf8;

CREATE TABLE `Ini` (
  `Name` VARCHAR(64) NOT NULL,
  `Value` TEXT DEFAULT NULL,
  PRIMARY KEY (`Name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8;

/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;
)sql";

// The order matters. `File_Title` must become `File_Song` before `Title` can take the name
// `File_Title`; the other way round MySQL refuses the duplicate column. `Fade_Personal` has to
// exist before the rows named '*' are marked with it and lose that name. Marked fades that no file
// uses are then deleted: of two '*' rows 5 and 6, with a file pointing to 5, only 6 goes. Unmarked
// rows hold NULL there, so the DELETE passes over them. A second run stops at the first DROP
// COLUMN, since those columns are gone.
const char *const Patch30Script = R"sql(/*!40101 SET NAMES utf8 */;
ALTER TABLE `User` DROP COLUMN `Allow_Import_DB`, DROP COLUMN `Allow_Export_DB`;
ALTER TABLE `User` ADD COLUMN `Admin` TINYINT(1) NOT NULL DEFAULT 1 AFTER `Password`,
  ADD COLUMN `Allow_Settings` TINYINT(1) NOT NULL DEFAULT 1;
UPDATE `User` SET `Admin` = 1 WHERE `User_Id` = 1;
ALTER TABLE `Fade` ADD COLUMN `Fade_InMix` INT(11) NULL,
  ADD COLUMN `Fade_Personal` TINYINT(1) NULL,
  ADD COLUMN `Fade_NoPlugin` TINYINT(1) NULL,
  ADD COLUMN `Fade_TagFade` TINYINT(1) NULL;
UPDATE `Fade` SET `Fade_Personal` = 1, `Fade_Name` = '' WHERE `Fade_Name` = '*';
DELETE FROM `Fade` WHERE `Fade_Personal` = 1
  AND NOT EXISTS (SELECT 1 FROM `File` WHERE `File`.`Fade_Id` = `Fade`.`Fade_Id`);
ALTER TABLE `File` ADD COLUMN `Wave_Form` LONGTEXT NULL,
  ADD COLUMN `Trim_Start` INT(11) NULL,
  ADD COLUMN `Trim_End` INT(11) NULL;
ALTER TABLE `File` CHANGE COLUMN `File_Title` `File_Song` VARCHAR(255) NULL;
ALTER TABLE `File` CHANGE COLUMN `Title` `File_Title` VARCHAR(255) NULL;
ALTER TABLE `File` CHANGE COLUMN `CD_Id` `File_CD` VARCHAR(255) NULL;
ALTER TABLE `File` CHANGE COLUMN `Track` `File_Track` INT(11) NULL;
CREATE TABLE IF NOT EXISTS `Ini` (
  `Name` VARCHAR(64) NOT NULL,
  `Value` TEXT NULL,
  PRIMARY KEY (`Name`)
) DEFAULT CHARSET=utf8;
)sql";

// Existing files get NULL in all four columns, so readers must expect rows without these times.
// One ALTER adds them together, at the end of `File`, where the full script has them as well. On a
// database made by the full script the statement fails, because the columns exist already. The
// patch does not write `Setting`, and neither does the one above, so the stored version stays as
// it was until something else updates it.
const char *const Patch31Script = R"sql(/*!40101 SET NAMES utf8 */;
ALTER TABLE `File` ADD COLUMN `Time_Create` DATETIME NULL,
  ADD COLUMN `Time_Change` DATETIME NULL,
  ADD COLUMN `File_Time_Change` DATETIME NULL,
  ADD COLUMN `File_Time_Create` DATETIME NULL;
)sql";

// Turns a script into the list form that TDBScript takes for its lines. An element is a line of
// text, not a statement: a CREATE TABLE spreads over many elements, so they have to be run
// together and in order, never one at a time.
QStringList Lines(const char *Script)
{
    // Empty parts are kept, so blank lines survive, and the line break that ends each script
    // yields a last empty element. The 3.1 patch, with five lines of text, gives six elements.
    // Joining the list with line breaks restores the exact text.
    return QString::fromUtf8(Script).split(u'\n');
}

} // namespace

// The three lists are filled from constants and do not depend on each other, so the order of their
// initialisation is of no importance. All the splitting happens here, once, and later use costs no
// more parsing of the texts.
TModuleBasoranDB::TModuleBasoranDB()
    : Create_DB(Lines(CreateScript)), Patch_3_0(Lines(Patch30Script)),
      Patch_3_1(Lines(Patch31Script))
{}

// Gives every caller the same object. The reference is not const, so a caller that alters one of
// its lists alters it for all later callers too; take a copy before editing a script.
TModuleBasoranDB &ModuleBasoranDB()
{
    // Built on the first call rather than at program start, so code running during static
    // initialisation can use it too. C++ guarantees that threads arriving together build it just
    // once, but later changes to the object are not guarded by that.
    static TModuleBasoranDB Module;
    return Module;
}
